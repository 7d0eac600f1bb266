#include "ddetector.h"

DDetector::DDetector(QWidget *parent) : QWidget(parent)
{
    modeMenu = new QMenu(tr("Detector"), this);
}

void DDetector::setBlock(const SampleBlock *_block, int _sampleRate)
{
    block = _block;
    sampleRate = _sampleRate;
    update();
}

void DDetector::setMarkers(MarkerList) { update(); }
void DDetector::showCorrelation(const QVector<float> *_values) { correlation = _values; update(); }
void DDetector::setShowGrid(bool) { update(); }
void DDetector::setChartColor(const QColor &_color) { chartColor_ = _color; update(); }
void DDetector::setBackgroundColor(const QColor &_color) { backgroundColor_ = _color; update(); }
