#include "mainwindow.h"

void MainWindow::on_prevBlockToolButton_clicked() {}
void MainWindow::on_nextBlockToolButton_clicked() {}
void MainWindow::on_numBlockLineEdit_returnPressed() {}
void MainWindow::on_sizeBlockLineEdit_returnPressed() {}
void MainWindow::on_checkBoxInv_clicked(bool checked) { Q_UNUSED(checked) }
void MainWindow::on_spinBoxCFreq_valueChanged(double _d) { Q_UNUSED(_d) }
void MainWindow::on_sonogramWidget_sigPosXChanged(int _freq) { Q_UNUSED(_freq) }
