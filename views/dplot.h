#pragma once

#include "rulerticks.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

// What the four plot widgets share: the two colour properties, the off-screen background and
// plot images with the pixmap the paint handler copies, the grid switch, and the axes that
// rulers beside the plot read.
class DPlot : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor ChartColor READ chartColor WRITE setChartColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor BackgroundColor READ backgroundColor WRITE setBackgroundColor DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit DPlot(QWidget *parent = nullptr);

    QColor chartColor() const { return chartColor_; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setChartColor(const QColor &_color);
    void setBackgroundColor(const QColor &_color);
    void setShowGrid(bool _showGrid);
    // The size of the plot picture (empty before the first resize).
    QSize pictureSize() const { return plotImage.size(); }

    // How the plot's horizontal or vertical edge reads, in this widget's coordinates; invalid
    // where the plot has no such scale.
    virtual PlotAxis axis(Qt::Orientation orientation) const;

signals:
    // Anything a ruler shows may have changed: data, a setting, zoom, scroll or size.
    void sigAxesChanged();

protected:
    // Hooks for what a widget does beyond storing the value; by default a repaint.
    virtual void colorsChanged() { update(); }
    virtual void gridChanged() { update(); }

    // New images of the given sizes, format ARGB32, capped by cappedPictureSize; the old content
    // is dropped.
    void makeImages(const QSize &backgroundSize, const QSize &plotSize);
    // Fills the background with BackgroundColor and shows it; nothing before the first resize.
    void showPlainBackground();

    QColor chartColor_{0x96, 0xbe, 0x00};
    QColor backgroundColor_{Qt::black};
    QImage backgroundImage;
    QImage plotImage;
    QPixmap plotPixmap;
    bool showGrid = false;
};
