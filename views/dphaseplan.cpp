/*
 * Draws a density picture of the block's samples on a plane, using planeDensityCounts' placement,
 * with an optional centre cross. drawPlane takes counts that countsProduct made with the block
 * when they match the current picture size, and otherwise computes them. A palette change repaints
 * the kept counts without counting again. The mouse handlers only request repaints.
 */
#include "dphaseplan.h"

#include "densityimage.h"
#include "planedensity.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// Runs with each block to make its counts at the ordered picture size.
void makeCounts(const BlockFrames &frames, const QSize &size, QVector<int> &counts)
{
    planeDensityCounts(frames.block, size.width(), size.height(), counts);
}

}  // namespace

DPhasePlan::DPhasePlan(QWidget *parent) : DPlot(parent)
{
    densityPalette = ::densityPalette();
    update();
}

void DPhasePlan::setBlock(const SampleBlock *_block)
{
    block = _block;
    drawBackground();
    drawPlane();
    update();
}

void DPhasePlan::declareProducts(BlockProducts &_products)
{
    // No order exists before the first resize gives a picture size.
    countsProduct.declare(
        _products, [this]() { return plotImage.isNull() ? std::nullopt : std::optional<QSize>(plotImage.size()); },
        &makeCounts, false);
}

void DPhasePlan::drawBackground()
{
    showPlainBackground();
}

void DPhasePlan::drawPlane()
{
    if (!block || block->isEmpty() || plotImage.isNull())
        return;
    // Swapping hands the previous counts' storage to the product instead of copying.
    if (QVector<int> *made = countsProduct.take(plotImage.size()))
        densityCounts.swap(*made);
    else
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
    // Lines through the middle of the picture: for 200 × 100 pixels, at y = 50 and x = 100.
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

void DPhasePlan::setDensityPalette(const QVector<QRgb> &_palette)
{
    // Recolouring needs counts from an earlier drawPlane; otherwise only a repaint is requested.
    densityPalette = _palette;
    // The counts of the picture are kept: only their colours change.
    if (block && !block->isEmpty() && !plotImage.isNull() && !densityCounts.isEmpty()) {
        paintDensity(densityCounts, plotImage, densityPalette);
        plotPixmap = QPixmap::fromImage(plotImage);
    }
    update();
}
