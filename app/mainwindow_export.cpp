#include "mainwindow.h"

void MainWindow::on_actionSave_triggered() {}
