#include "mainwindow.h"

#include "blocknavigation.h"

void MainWindow::showBlockStart(qint64 _start)
{
    ui.numBlockLineEdit->setText(QString::number(_start));
    // The field is masked for 22 digits but narrower than that: keep its first digits in view.
    ui.numBlockLineEdit->setCursorPosition(0);
}

void MainWindow::on_prevBlockToolButton_clicked()
{
    session->updateSampleCount();
    const qint64 n = blockSizeField();
    const qint64 s = previousBlockStart(blockStartField(), n);
    showBlockStart(s);
    readBlock(s, n);
}

void MainWindow::on_nextBlockToolButton_clicked()
{
    // The limits are those of the file as it is now, not as it was opened.
    session->updateSampleCount();
    const qint64 n = blockSizeField();
    const qint64 s = nextBlockStart(blockStartField(), n, session->recording().sampleCount);
    showBlockStart(s);
    readBlock(s, n);
}

void MainWindow::on_numBlockLineEdit_returnPressed()
{
    session->updateSampleCount();
    const BlockRange r = blockForEnteredStart(blockStartField(), blockSizeField(), session->recording().sampleCount);
    if (r.size != blockSizeField())
        ui.sizeBlockLineEdit->setText(QString::number(r.size));
    showBlockStart(r.start);
    readBlock(r.start, r.size);
    // Left and Right step blocks again instead of moving the text cursor.
    setFocus();
}

void MainWindow::on_sizeBlockLineEdit_returnPressed()
{
    session->updateSampleCount();
    const BlockRange r = blockForEnteredSize(blockStartField(), blockSizeField(), session->recording().sampleCount);
    showBlockStart(r.start);
    ui.sizeBlockLineEdit->setText(QString::number(r.size));
    readBlock(r.start, r.size);
    setFocus();
}

void MainWindow::on_checkBoxInv_clicked(bool checked)
{
    session->setInverted(checked);
    if (session->hasRecording())
        readBlock(blockStartField(), blockSizeField());
}

void MainWindow::on_spinBoxCFreq_valueChanged(double _d)
{
    session->setCenterFrequency(_d);
    if (session->hasRecording())
        readBlock(blockStartField(), blockSizeField());
}

void MainWindow::on_sonogramWidget_sigPosXChanged(int _freq)
{
    // The spin box rounds and clamps; its change signal re-tunes and re-reads the block.
    ui.spinBoxCFreq->setValue(double(_freq) + session->centerFrequency());
}
