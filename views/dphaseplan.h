#pragma once

#include "blockproducts.h"
#include "complexsample.h"
#include "dplot.h"

#include <QRect>

// Density of the block's samples in the I/Q plane: I across, Q down, one scale for both.
class DPhasePlan : public DPlot
{
    Q_OBJECT

public:
    explicit DPhasePlan(QWidget *parent = nullptr);
    // The colours of the density picture (255 entries, see paintDensity); repaints what is shown.
    void setDensityPalette(const QVector<QRgb> &_palette);
    const QVector<QRgb> &shownDensityPalette() const { return densityPalette; }

    void setBlock(const SampleBlock *_block);
    // Declares the counts of every block, made with the block and taken when they were made for
    // the picture size.
    void declareProducts(BlockProducts &_products);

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
    QVector<QRgb> densityPalette;
    QVector<int> densityCounts;  // reused between pictures so a redraw allocates nothing new
    DeclaredProduct<QSize, QVector<int>> countsProduct;
};
