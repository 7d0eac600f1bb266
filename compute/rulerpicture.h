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

// Draws a ruler that lies along the given edge of its plot into image (32-bit, the ruler's size;
// Qt::TopEdge: the ruler above the plot, its ticks pointing down at it). Tick pixels are along
// the ruler's length; labels are centred on their ticks and the unit's name sits at the far end,
// over anything there. glyphs carries the font and the style's colours.
void renderRuler(QImage &image, const RulerTicks &ticks, Qt::Edge edge, const RulerStyle &style,
                 const RulerGlyphs &glyphs);
