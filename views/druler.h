#pragma once

#include "rulerpicture.h"
#include "rulerticks.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class DPlot;

// A scale beside a plot: reads the plot's axis along its edge and labels it at round steps.
// It draws nothing into the plot, so the plot's pictures stay as they are.
class DRuler : public QWidget
{
    Q_OBJECT

public:
    // `edge`: which side of the plot the ruler lies on (top, left or bottom).
    DRuler(DPlot *plot, Qt::Edge edge, QWidget *parent = nullptr);

    // Added to every value: the capture centre plus Fc for frequencies, the block's first
    // sample as seconds for times; 0 keeps the plot's own (relative) values.
    void setOffset(double offset);
    double offset() const { return valueOffset; }

    // The ticks as last drawn, along this widget.
    RulerTicks currentTicks() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void invalidate();
    Qt::Orientation orientation() const;
    double plotShift() const;

    QPointer<DPlot> plot;
    Qt::Edge edge;
    double valueOffset = 0.0;
    RulerStyle style;
    std::unique_ptr<RulerGlyphs> glyphs;  // made for the widget's font, again when it changes
    RulerPicture picture;
    bool pictureValid = false;
};
