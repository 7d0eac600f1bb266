#pragma once

#include "blockdensities.h"
#include "complexsample.h"
#include "dplot.h"

#include <QRect>

// Density of the block's samples in the I/Q plane: I across, Q down, one scale for both.
class DPhasePlan : public DPlot
{
    Q_OBJECT

public:
    explicit DPhasePlan(QWidget *parent = nullptr);

    // Shows a new block; its counts are taken from _densities when they were computed for the
    // picture size, and computed here otherwise.
    void setBlock(const SampleBlock *_block, BlockDensities *_densities = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawBackground();
    void drawPlane(BlockDensities *_densities = nullptr);
    void paintCross(QPainter &painter) const;

    const SampleBlock *block = nullptr;
    QRect plotRect;
    QVector<QRgb> densityPalette;
    QVector<int> densityCounts;  // reused between pictures so a redraw allocates nothing new
};
