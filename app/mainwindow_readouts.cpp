/*
 * Fills the read-out labels from the Alt measurement. The sonogram gives time, as the first shown
 * sample plus the row in ms, and frequency. The spectrum gives level and frequency. The D signals
 * fill the difference labels.
 */
#include "mainwindow.h"

#include "readoutformat.h"

void MainWindow::on_sonogramWidget_sigAltPosChanged(int _y, int _x)
{
    ui.label_tv->setText(formatMilliseconds(session->firstSample() + _y, sampleRate));
    ui.label_fv->setText(QString::number(_x));
}

void MainWindow::on_sonogramWidget_sigAltDPosChanged(int _dy, int _dx)
{
    // A difference is a span of samples, so it is not offset by the first sample.
    ui.label_dtv->setText(formatMilliseconds(_dy, sampleRate));
    ui.label_dfv->setText(QString::number(_dx));
}

void MainWindow::on_spectrWidget_sigAltPosChanged(double _y, int _x)
{
    ui.label_lv->setText(QString::number(_y, 'f', 2));
    ui.label_fv->setText(QString::number(_x));
}

void MainWindow::on_spectrWidget_sigAltDPosChanged(double _dy, int _dx)
{
    ui.label_dlv->setText(QString::number(_dy, 'f', 2));
    ui.label_dfv->setText(QString::number(_dx));
}
