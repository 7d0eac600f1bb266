#pragma once

#include "complexsample.h"

#include <QColor>
#include <QWidget>

// Density of the block's samples in the I/Q plane.
class DPhasePlan : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor ChartColor READ chartColor WRITE setChartColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor BackgroundColor READ backgroundColor WRITE setBackgroundColor DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit DPhasePlan(QWidget *parent = nullptr);

    void setBlock(const SampleBlock *_block);
    void setShowGrid(bool _showGrid);

    QColor chartColor() const { return chartColor_; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setChartColor(const QColor &_color);
    void setBackgroundColor(const QColor &_color);

private:
    const SampleBlock *block = nullptr;
    QColor chartColor_{0x96, 0xbe, 0x00};
    QColor backgroundColor_{Qt::black};
};
