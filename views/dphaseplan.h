#pragma once

#include "complexsample.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

// Density of the block's samples in the I/Q plane: I across, Q down, one scale for both.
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
    void drawPlane();
    void paintCross(QPainter &painter) const;

    const SampleBlock *block = nullptr;
    QRect plotRect;
    QColor chartColor_{0x96, 0xbe, 0x00};
    QColor backgroundColor_{Qt::black};
    QImage backgroundImage;
    QImage plotImage;
    QPixmap plotPixmap;
    bool showGrid = false;
    QVector<QRgb> densityPalette;
    QVector<int> densityCounts;  // reused between pictures so a redraw allocates nothing new
};
