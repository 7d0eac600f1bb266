#pragma once

#include "rulerglyphs.h"
#include "rulerticks.h"

#include <QColor>
#include <QImage>

struct RulerStyle
{
    QColor background{0x1e, 0x1e, 0x1a};
    QColor ink{0xb4, 0xb4, 0xaa};
    int tickLength = 5;
};

// What a ruler puts on its background, in drawing order: tick marks and labels, then the unit's
// patch of background with its name on it.
struct RulerLayout
{
    QVector<QRect> tickRects;
    QVector<QRect> labelRects;  // each tick's label, its whole line height; null: left out
    QRect unitPatch;            // null: no unit
    QRect unitRect;
};

// Where the marks of the ticks go on a ruler of the given size along the given edge. Labels are
// centred on their ticks where they fit; one that would run past either end or into the unit
// moves inside, and one that would then touch the label before it is left out.
RulerLayout layOutRuler(QSize size, const RulerTicks &ticks, Qt::Edge edge, const RulerStyle &style,
                        const RulerGlyphs &glyphs);

// Draws a ruler that lies along the given edge of its plot into image (32-bit, the ruler's size;
// Qt::TopEdge: the ruler above the plot, its ticks pointing down at it). Tick pixels are along
// the ruler's length, the marks where layOutRuler puts them. glyphs carries the font and the style's colours.
void renderRuler(QImage &image, const RulerTicks &ticks, Qt::Edge edge, const RulerStyle &style,
                 const RulerGlyphs &glyphs);

// A ruler's picture kept between paints. Drawing it again repaints only what changed: nothing
// when the marks stay where they are, the old marks' pixels and the new marks after a scroll or
// zoom, the whole picture when its size, edge, style or font changed. The result is always the
// picture renderRuler draws for the same ticks.
class RulerPicture
{
public:
    void draw(QSize size, const RulerTicks &ticks, Qt::Edge edge, const RulerStyle &style, const RulerGlyphs &glyphs);
    // The next draw repaints the whole picture.
    void invalidate();
    const QImage &image() const { return image_; }

private:
    QImage image_;
    bool drawn_ = false;
    RulerTicks ticks_;
    Qt::Edge edge_ = Qt::TopEdge;
    RulerStyle style_;
    QFont font_;
    bool pixelFont_ = false;
    QRgb ink_ = 0;
    QRgb background_ = 0;
};
