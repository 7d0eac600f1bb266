#include "rulerpicture.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

void paintRuler(QPainter &painter, const QSize &size, const RulerTicks &ticks, Qt::Edge edge,
                const RulerStyle &style)
{
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(QRect(QPoint(0, 0), size), style.background);
    painter.setPen(style.ink);
    const QFontMetrics metrics = painter.fontMetrics();
    const int textHeight = metrics.height();
    const int gap = 2;
    const bool horizontal = edge == Qt::TopEdge || edge == Qt::BottomEdge;

    for (const RulerTick &tick : ticks.ticks) {
        const int at = int(std::floor(tick.pixel));
        const int textWidth = metrics.horizontalAdvance(tick.label);
        switch (edge) {
        case Qt::TopEdge:
            painter.drawLine(at, h - style.tickLength, at, h - 1);
            painter.drawText(QRect(at - textWidth / 2, h - style.tickLength - gap - textHeight, textWidth, textHeight),
                             Qt::AlignCenter, tick.label);
            break;
        case Qt::BottomEdge:
            painter.drawLine(at, 0, at, style.tickLength - 1);
            painter.drawText(QRect(at - textWidth / 2, style.tickLength + gap, textWidth, textHeight), Qt::AlignCenter,
                             tick.label);
            break;
        case Qt::LeftEdge:
            painter.drawLine(w - style.tickLength, at, w - 1, at);
            painter.drawText(QRect(0, at - textHeight / 2, w - style.tickLength - gap, textHeight),
                             Qt::AlignRight | Qt::AlignVCenter, tick.label);
            break;
        case Qt::RightEdge:
            painter.drawLine(0, at, style.tickLength - 1, at);
            painter.drawText(QRect(style.tickLength + gap, at - textHeight / 2, w, textHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, tick.label);
            break;
        }
    }

    if (ticks.unit.isEmpty())
        return;
    // The unit's name at the far end, on a patch of background so that no label runs through it.
    const int unitWidth = metrics.horizontalAdvance(ticks.unit) + 2 * gap;
    QRect box = horizontal ? QRect(w - unitWidth, edge == Qt::TopEdge ? 0 : h - textHeight, unitWidth, textHeight)
                           : QRect(0, h - textHeight, w, textHeight);
    painter.fillRect(box, style.background);
    painter.drawText(box, (horizontal ? Qt::AlignRight : Qt::AlignCenter) | Qt::AlignVCenter, ticks.unit);
}
