/*
 * Keeps the colour and grid settings shared by the plots, calling the colorsChanged or gridChanged
 * hook after each change, and makes the capped background and plot images that subclasses draw
 * into.
 */
#include "dplot.h"

#include "picturesize.h"
#include "scanlinefill.h"

DPlot::DPlot(QWidget *parent) : QWidget(parent) {}

void DPlot::setChartColor(const QColor &_color)
{
    chartColor_ = _color;
    colorsChanged();
}

void DPlot::setBackgroundColor(const QColor &_color)
{
    backgroundColor_ = _color;
    colorsChanged();
}

void DPlot::setShowGrid(bool _showGrid)
{
    showGrid = _showGrid;
    gridChanged();
}

PlotAxis DPlot::axis(Qt::Orientation) const
{
    return {};
}

void DPlot::makeImages(const QSize &backgroundSize, const QSize &plotSize)
{
    backgroundImage = QImage(cappedPictureSize(backgroundSize), QImage::Format_ARGB32);
    plotImage = QImage(cappedPictureSize(plotSize), QImage::Format_ARGB32);
}

void DPlot::showPlainBackground()
{
    // Before the first resize makeImages has not run, so there is nothing to fill and the pixmap
    // stays as it is.
    if (backgroundImage.isNull())
        return;
    fillImage(backgroundImage, backgroundColor_.rgb());
    plotPixmap = QPixmap::fromImage(backgroundImage);
}
