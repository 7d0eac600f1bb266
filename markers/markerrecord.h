#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <QVector>

// One marked sample position. In the main window's list the position counts from the
// start of the signal file; in the lists handed to the views, from the block's first sample.
struct MarkerRecord
{
    qint32 position = 0;
    QRgb color = 0xFFFFFF00;  // opaque yellow
    QString label = QCoreApplication::translate("QObject", "Marker");
};

using MarkerList = QVector<MarkerRecord>;
