#include "dspectr.h"

DSpectr::DSpectr(QWidget *parent) : QWidget(parent)
{
    modeMenu = new QMenu(tr("Spectrum"), this);
}

void DSpectr::setBlock(const SampleBlock *_block, const QVector<float> *_frameData, int _sampleRate)
{
    block = _block;
    frameData = _frameData;
    sampleRate = _sampleRate;
    update();
}

void DSpectr::setShowGrid(bool) { update(); }
void DSpectr::setChartColor(const QColor &_color) { chartColor_ = _color; update(); }
void DSpectr::setBackgroundColor(const QColor &_color) { backgroundColor_ = _color; update(); }
void DSpectr::setLogMode(bool) {}
void DSpectr::slotWSNumber(qlonglong) {}
void DSpectr::slotFFT_ws_set(int) {}
void DSpectr::slotFFT_win_set(int) {}
void DSpectr::slotFFT_log_set(int) {}
void DSpectr::slotPow_set(int) {}
void DSpectr::slotSpectrChanged() {}
void DSpectr::zoomChange(int) {}
void DSpectr::scrollXSetZoomParams(qulonglong, qulonglong, qulonglong) {}
