#include "druler.h"

#include "dplot.h"
#include "picturesize.h"

#include <QPainter>

namespace {
// Room for a label beside its neighbours: wide labels across, one text line down.
constexpr double minHorizontalSpacing = 80.0;
constexpr double minVerticalSpacing = 40.0;
} // namespace

DRuler::DRuler(DPlot *_plot, Qt::Edge _edge, QWidget *parent) : QWidget(parent), plot(_plot), edge(_edge)
{
    connect(plot, &DPlot::sigAxesChanged, this, &DRuler::invalidate);
    const bool horizontal = orientation() == Qt::Horizontal;
    setSizePolicy(horizontal ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  horizontal ? QSizePolicy::Fixed : QSizePolicy::Expanding);
}

Qt::Orientation DRuler::orientation() const
{
    return edge == Qt::TopEdge || edge == Qt::BottomEdge ? Qt::Horizontal : Qt::Vertical;
}

QSize DRuler::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    if (orientation() == Qt::Horizontal)
        return QSize(100, metrics.height() + style.tickLength + 3);
    return QSize(metrics.horizontalAdvance(QStringLiteral("-000000.0")) + style.tickLength + 4, 100);
}

QSize DRuler::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return orientation() == Qt::Horizontal ? QSize(0, hint.height()) : QSize(hint.width(), 0);
}

void DRuler::setOffset(double _offset)
{
    if (_offset == valueOffset)
        return;
    valueOffset = _offset;
    invalidate();
}

void DRuler::invalidate()
{
    pictureValid = false;
    update();
}

// Where the plot's pixel 0 lies along this ruler: both sit in one layout, but not necessarily
// at the same x (or y).
double DRuler::plotShift() const
{
    if (!plot)
        return 0.0;
    const QPoint delta = plot->mapToGlobal(QPoint(0, 0)) - mapToGlobal(QPoint(0, 0));
    return orientation() == Qt::Horizontal ? delta.x() : delta.y();
}

RulerTicks DRuler::currentTicks() const
{
    if (!plot)
        return {};
    PlotAxis axis = plot->axis(orientation());
    axis.origin += plotShift();
    const bool horizontal = orientation() == Qt::Horizontal;
    return axisTicks(axis, valueOffset, horizontal ? width() : height(),
                     horizontal ? minHorizontalSpacing : minVerticalSpacing);
}

void DRuler::paintEvent(QPaintEvent *)
{
    // Ticks are placed over the whole widget; a widget beyond the picture cap shows the first part.
    const QSize pictureSize = cappedPictureSize(size());
    if (!pictureValid || picture.image().size() != pictureSize) {
        if (!glyphs || glyphs->font() != font())
            glyphs = std::make_unique<RulerGlyphs>(font(), style.ink, style.background);
        picture.draw(pictureSize, currentTicks(), edge, style, *glyphs);
        pictureValid = true;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture.image());
}

void DRuler::resizeEvent(QResizeEvent *)
{
    invalidate();
}

void DRuler::moveEvent(QMoveEvent *)
{
    invalidate();
}
