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

// Its members move with their bytes, so a growing list of a million markers is moved by memcpy
// instead of by copying each label's reference.
Q_DECLARE_TYPEINFO(MarkerRecord, Q_MOVABLE_TYPE);

using MarkerList = QVector<MarkerRecord>;
