#include "mainwindow.h"

#include "markerdeletion.h"
#include "markerfile.h"

#include <QDebug>
#include <QFile>
#include <QMenu>
#include <QPixmap>
#include <algorithm>

QString MainWindow::markerFilePath() const
{
    return markerFilePathFor(filePath);
}

void MainWindow::resetMarkerDisplay()
{
    markersVisible = false;
    fileMarkers.clear();
    fileMarkerIndex = MarkerIndex();
    markerLabels.clear();
    markerColorVisible.clear();
    ui.actionPos->setMenu(nullptr);
}

void MainWindow::on_actionPos_triggered(bool _isPosFromFileVisible)
{
    markersVisible = _isPosFromFileVisible;
    if (!markersVisible) {
        // The groups and their menu entries stay until the next read; only the display goes.
        ui.actionPos->setMenu(nullptr);
        ui.sonogramWidget->setMarkers(MarkerList());
        ui.detectorWidget->setMarkers(MarkerList());
        return;
    }

    fileMarkers.clear();
    fileMarkerIndex = MarkerIndex();
    const QString path = markerFilePath();
    if (!QFile::exists(path)) {
        ui.sonogramWidget->setMarkers(MarkerList());
        ui.detectorWidget->setMarkers(MarkerList());
        return;
    }
    MarkerFileContent content;
    if (!readMarkerFile(path, content))
        return;
    fileMarkers = content.markers;
    fileMarkerIndex = MarkerIndex(fileMarkers);
    markerLabels = content.labels;
    markerColorVisible = content.colorVisible;
    rebuildMarkerMenu();
    ui.actionPos->setMenu(markerMenu);
    refreshMarkers();
}

void MainWindow::rebuildMarkerMenu()
{
    markerMenu->clear();
    // QMap iterates in ascending key order, which is the colour order the menu promises.
    for (auto it = markerLabels.cbegin(); it != markerLabels.cend(); ++it) {
        auto *action = new QAction(it.value(), markerMenu);
        action->setData(QVariant(it.key()));
        QPixmap swatch(16, 16);
        swatch.fill(QColor::fromRgba(it.key()));
        action->setIcon(QIcon(swatch));
        action->setCheckable(true);
        action->setChecked(true);
        connect(action, &QAction::triggered, this, &MainWindow::slotMarkerMenu_triggered);
        markerMenu->addAction(action);
    }
}

void MainWindow::refreshMarkers()
{
    if (!markersVisible)
        return;
    const MarkerList inBlock = fileMarkerIndex.inBlock(fileMarkers, firstSample, block.size(), markerColorVisible);
    ui.sonogramWidget->setMarkers(inBlock);
    ui.detectorWidget->setMarkers(inBlock);
}

void MainWindow::slotMarkerMenu_triggered()
{
    if (const auto *action = qobject_cast<QAction *>(sender())) {
        const uint color = action->data().toUInt();
        auto group = markerColorVisible.find(color);
        if (group != markerColorVisible.end())
            group.value() = action->isChecked();
    }
    refreshMarkers();
}

void MainWindow::removeMarkers(QVector<quint64> &positionsToRemove)
{
    QSet<qint64> absolute;
    for (quint64 &position : positionsToRemove) {
        position += static_cast<quint64>(firstSample);
        absolute.insert(static_cast<qint64>(position));
    }
    // One pass, keeping the order: removing records one by one would move the tail each time.
    fileMarkers.erase(std::remove_if(fileMarkers.begin(), fileMarkers.end(),
                                     [&absolute](const MarkerRecord &record) { return absolute.contains(record.position); }),
                      fileMarkers.end());
    fileMarkerIndex = MarkerIndex(fileMarkers);

    // Markers that never came from the file (a preamble search) leave no file behind.
    const QString path = markerFilePath();
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("Error open file %1").arg(path);
        return;
    }
    const QByteArray content = file.readAll();
    file.close();
    if (content.isEmpty())
        return;

    const QByteArray remaining = deleteMarkerLines(content, absolute);
    if (remaining.size() != content.size()) {
        QString reason;
        if (!replaceFileContent(path, remaining, &reason))
            qDebug().noquote() << QStringLiteral("Error write file %1: %2").arg(path, reason);
    }
    refreshMarkers();
}
