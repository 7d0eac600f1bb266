#include "mainwindow.h"

void MainWindow::on_actionPreamble_triggered() {}
void MainWindow::on_actionTest_triggered() {}
