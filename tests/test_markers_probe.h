#pragma once

// Reads the markers the detector holds the way a user would: switch it out of the correlation
// mode if needed, drag a rubber band and press Delete. The band reaches far past both edges so
// that it also catches markers whose lines fall outside the picture: the probe reports the whole
// list the detector was handed, not only what it draws. The positions it
// reports come back absolute, since the main window's removeMarkers (connected first) adds the
// block's first sample in place before this probe sees them. Deletion is what the probe does,
// so the markers are gone from the detector, the window's list and the marker file afterwards.
#include "mainwindow.h"

#include <QAction>
#include <QTest>

inline QVector<qint64> takeDetectorMarkers(MainWindow &window)
{
    DDetector *detector = window.form().detectorWidget;
    if (detector->currentMode() == DetectorMode::Correlation) {
        for (QAction *action : detector->modeMenu->actions())
            if (action->data().toInt() == int(DetectorMode::Phase))
                action->trigger();
    }
    QVector<qint64> positions;
    const QMetaObject::Connection probe =
        QObject::connect(detector, &DDetector::markersToRemove, [&positions](QVector<quint64> &removed) {
            for (quint64 position : removed)
                positions.append(qint64(position));
        });
    const int y = detector->height() / 2;
    QTest::mousePress(detector, Qt::LeftButton, Qt::NoModifier, QPoint(-1000000, y));
    QTest::mouseRelease(detector, Qt::LeftButton, Qt::NoModifier, QPoint(1000000, y));
    QTest::keyClick(detector, Qt::Key_Delete);
    QObject::disconnect(probe);
    return positions;
}

// The detector needs a real size for its columns.
inline bool showForProbe(MainWindow &window)
{
    window.resize(1200, 900);
    window.show();
    return QTest::qWaitForWindowExposed(&window) && window.form().detectorWidget->width() > 100;
}
