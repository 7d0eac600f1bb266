#include "dphaseplan.h"

DPhasePlan::DPhasePlan(QWidget *parent) : QWidget(parent) {}

void DPhasePlan::setBlock(const SampleBlock *_block) { block = _block; update(); }
void DPhasePlan::setShowGrid(bool) { update(); }
void DPhasePlan::setChartColor(const QColor &_color) { chartColor_ = _color; update(); }
void DPhasePlan::setBackgroundColor(const QColor &_color) { backgroundColor_ = _color; update(); }
