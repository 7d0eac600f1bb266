#include "dphaseplan.h"

#include "densityimage.h"
#include "planedensity.h"

#include <QPaintEvent>
#include <QPainter>

DPhasePlan::DPhasePlan(QWidget *parent) : DPlot(parent)
{
    densityPalette = ::densityPalette();
    update();
}

void DPhasePlan::setBlock(const SampleBlock *_block, BlockDensities *_densities)
{
    block = _block;
    drawBackground();
    drawPlane(_densities);
    update();
}

void DPhasePlan::drawBackground()
{
    showPlainBackground();
}

void DPhasePlan::drawPlane(BlockDensities *_densities)
{
    if (!block || block->isEmpty() || plotImage.isNull())
        return;
    if (!_densities || !_densities->takePlane(plotImage.size(), densityCounts))
        planeDensityCounts(*block, plotImage.width(), plotImage.height(), densityCounts);
    // The density picture writes every pixel, so the background need not be copied first.
    paintDensity(densityCounts, plotImage, densityPalette);
    plotPixmap = QPixmap::fromImage(plotImage);
}

void DPhasePlan::resizeEvent(QResizeEvent *)
{
    plotRect = QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1));
    makeImages(size(), plotRect.size());
    drawBackground();
    drawPlane();
}

void DPhasePlan::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (event->rect().intersects(plotRect))
        painter.drawPixmap(0, 0, plotPixmap);
    if (showGrid)
        paintCross(painter);
}

void DPhasePlan::paintCross(QPainter &painter) const
{
    const int w = plotImage.width();
    const int h = plotImage.height();
    painter.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
    painter.drawLine(0, h / 2, w, h / 2);
    painter.drawLine(w / 2, 0, w / 2, h);
}

void DPhasePlan::mousePressEvent(QMouseEvent *)
{
    update();
}

void DPhasePlan::mouseReleaseEvent(QMouseEvent *)
{
}

void DPhasePlan::mouseMoveEvent(QMouseEvent *)
{
    update();
}

void DPhasePlan::enterEvent(QEvent *)
{
}

void DPhasePlan::leaveEvent(QEvent *)
{
    update();
}
