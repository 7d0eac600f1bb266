#include "mainwindow.h"

#include <QMenu>

void MainWindow::on_actionPos_triggered(bool _isPosFromFileVisible) { markersVisible = _isPosFromFileVisible; }
void MainWindow::refreshMarkers() {}
void MainWindow::resetMarkerDisplay() {}
void MainWindow::slotMarkerMenu_triggered() {}
void MainWindow::removeMarkers(QVector<quint64> &positionsToRemove) { Q_UNUSED(positionsToRemove) }
QString MainWindow::markerFilePath() const { return QString(); }
