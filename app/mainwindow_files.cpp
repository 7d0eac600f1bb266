#include "mainwindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>

void MainWindow::openSignalFile(const QString &_fileName, int _sampleRate)
{
    Q_UNUSED(_fileName)
    Q_UNUSED(_sampleRate)
}

void MainWindow::on_actionOpen_triggered() {}
void MainWindow::dragEnterEvent(QDragEnterEvent *event) { Q_UNUSED(event) }
void MainWindow::dropEvent(QDropEvent *event) { Q_UNUSED(event) }
void MainWindow::on_actionNextFile_triggered() { stepFile(true); }
void MainWindow::on_actionPrevFile_triggered() { stepFile(false); }
void MainWindow::stepFile(bool _next) { Q_UNUSED(_next) }
void MainWindow::showFileInfo() {}
qint64 MainWindow::blockStartField() const { return ui.numBlockLineEdit->text().toInt(); }
qint64 MainWindow::blockSizeField() const { return ui.sizeBlockLineEdit->text().toInt(); }
