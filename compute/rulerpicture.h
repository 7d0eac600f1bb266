#pragma once

#include "rulerticks.h"

#include <QColor>
#include <QFont>

class QPainter;

struct RulerStyle
{
    QColor background{0x1e, 0x1e, 0x1a};
    QColor ink{0xb4, 0xb4, 0xaa};
    int tickLength = 5;
};

// Draws a ruler of `size` that lies along the given edge of its plot (Qt::TopEdge: the ruler
// above the plot, its ticks pointing down at it). Tick pixels are along the ruler's length;
// labels are centred on their ticks and the unit's name sits at the far end, over anything
// there.
void paintRuler(QPainter &painter, const QSize &size, const RulerTicks &ticks, Qt::Edge edge,
                const RulerStyle &style);
