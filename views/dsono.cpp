#include "dsono.h"

DSono::DSono(QWidget *parent) : QWidget(parent)
{
    contextMenu = new QMenu(tr("Sonogramma"), this);
}

void DSono::setBlock(const SampleBlock *_block, QVector<float> *_frameData, int _sampleRate)
{
    block = _block;
    frameData = _frameData;
    sampleRate = _sampleRate;
    emit sigSpectrChanged();
    update();
}

void DSono::setMarkers(MarkerList) { update(); }
void DSono::setShowGrid(bool) { update(); }
void DSono::setChartColor(const QColor &_color) { chartColor_ = _color; update(); }
void DSono::setBackgroundColor(const QColor &_color) { backgroundColor_ = _color; update(); }
void DSono::slotSonoSetBrightLevel(int) {}
void DSono::fftSizeChange() {}
void DSono::fftWinChange() {}
void DSono::powChange() {}
void DSono::slotFFTLogEnabled(bool) {}
void DSono::slotGammaCorrectionEnabled(bool) {}
void DSono::slotMoveUp() {}
void DSono::slotMoveDown() {}
void DSono::zoomChange(int) {}
void DSono::slotLockBrightness(bool) {}
