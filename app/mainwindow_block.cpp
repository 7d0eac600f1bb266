#include "mainwindow.h"

void MainWindow::readBlock(qint64 _first, qint64 _count)
{
    Q_UNUSED(_first)
    Q_UNUSED(_count)
}
