/*
 * Lays a plot picture out with rulers on chosen sides, for pictures made without a display.
 * plotAreaBeside takes the plot rectangle out of a picture size. It leaves room for a top or
 * bottom ruler one glyph line plus a tick high, and for a left ruler wide enough for a long label.
 * framePlot fills the picture with the ruler background, draws the plot at that rectangle and
 * renders each requested ruler into the strip between the plot and the picture edge. Both use the
 * same lazily built style and glyphs, so the space one reserves matches the strips the other
 * fills.
 */
#include "rulerframe.h"

#include "scanlinefill.h"

#include <QPainter>
#include <algorithm>

namespace {

// Room for a label beside its neighbours, as the window's rulers keep it.
constexpr double acrossSpacing = 80.0;
constexpr double downSpacing = 40.0;

// Height of a top or bottom ruler: one glyph line, a tick and three more pixels.
int acrossHeight()
{
    return pictureRulerGlyphs().height() + pictureRulerStyle().tickLength + 3;
}

int downWidth()
{
    return pictureRulerGlyphs().width(QStringLiteral("-000000.0")) + pictureRulerStyle().tickLength + 4;
}

void drawRuler(QPainter &painter, const QRect &area, Qt::Edge edge, const PlotAxis &axis, double offset)
{
    // A plot flush against this side leaves an empty strip, and nothing is drawn.
    if (area.isEmpty())
        return;
    const bool horizontal = edge == Qt::TopEdge || edge == Qt::BottomEdge;
    // Ticks are spaced along the ruler's long side: the width for top and bottom, the height for
    // the left ruler.
    const RulerTicks ticks = axisTicks(axis, offset, horizontal ? area.width() : area.height(),
                                       horizontal ? acrossSpacing : downSpacing);
    QImage ruler(area.size(), QImage::Format_RGB32);
    renderRuler(ruler, ticks, edge, pictureRulerStyle(), pictureRulerGlyphs());
    painter.drawImage(area.topLeft(), ruler);
}

} // namespace

const RulerStyle &pictureRulerStyle()
{
    static const RulerStyle style;
    return style;
}

const RulerGlyphs &pictureRulerGlyphs()
{
    static const RulerGlyphs glyphs = RulerGlyphs::pixelFont(pictureRulerStyle().ink, pictureRulerStyle().background);
    return glyphs;
}

QRect plotAreaBeside(QSize size, RulerSides sides)
{
    // Each ruler is capped so at least one pixel row or column stays for the plot. The bottom
    // ruler only gets what the top one left: a 100-pixel-high picture with a 20-pixel top leaves
    // it at most 79.
    const int left = sides.left ? std::min(downWidth(), size.width() - 1) : 0;
    const int top = sides.top ? std::min(acrossHeight(), size.height() - 1) : 0;
    const int bottom = sides.bottom ? std::min(acrossHeight(), size.height() - top - 1) : 0;
    // The max(1, …) keeps the plot rectangle non-empty even for a one-pixel picture.
    return QRect(left, top, std::max(1, size.width() - left), std::max(1, size.height() - top - bottom));
}

QImage framePlot(QSize size, const QImage &plotPicture, const QRect &plot, RulerSides sides, const PlotAxis &across,
                 double acrossOffset, const PlotAxis &down, double downOffset)
{
    QImage picture(size, QImage::Format_ARGB32);
    // An empty size gives a null image, which is returned unpainted.
    if (picture.isNull())
        return picture;
    fillImage(picture, pictureRulerStyle().background.rgba());
    QPainter painter(&picture);
    painter.drawImage(plot.topLeft(), plotPicture);
    if (sides.top)
        drawRuler(painter, QRect(plot.left(), 0, plot.width(), plot.top()), Qt::TopEdge, across, acrossOffset);
    if (sides.bottom)
        drawRuler(painter, QRect(plot.left(), plot.bottom() + 1, plot.width(), size.height() - plot.bottom() - 1),
                  Qt::BottomEdge, across, acrossOffset);
    if (sides.left)
        drawRuler(painter, QRect(0, plot.top(), plot.left(), plot.height()), Qt::LeftEdge, down, downOffset);
    return picture;
}
