#include "rulerpicture.h"

#include "scanlinefill.h"

#include <algorithm>
#include <cmath>

void renderRuler(QImage &image, const RulerTicks &ticks, Qt::Edge edge, const RulerStyle &style,
                 const RulerGlyphs &glyphs)
{
    const int w = image.width();
    const int h = image.height();
    const QRgb background = style.background.rgba();
    const QRgb ink = style.ink.rgba();
    fillImage(image, background);
    const int textHeight = glyphs.height();
    const int gap = 2;
    const int tick = style.tickLength;
    const bool horizontal = edge == Qt::TopEdge || edge == Qt::BottomEdge;
    // Ticks straight into the pixels, clipped: the image's storage is looked up once, not per row.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto tickMark = [&](int x, int y, int width, int height) {
        const int x0 = std::max(0, x), x1 = std::min(w, x + width);
        const int y0 = std::max(0, y), y1 = std::min(h, y + height);
        for (int row = y0; row < y1; ++row) {
            auto *line = reinterpret_cast<QRgb *>(bits + row * stride);
            for (int col = x0; col < x1; ++col)
                line[col] = ink;
        }
    };

    for (const RulerTick &t : ticks.ticks) {
        const int at = int(std::floor(t.pixel));
        const int textWidth = glyphs.width(t.label);
        switch (edge) {
        case Qt::TopEdge:
            tickMark(at, h - tick, 1, tick);
            glyphs.draw(image, at - textWidth / 2, h - tick - gap - textHeight, t.label);
            break;
        case Qt::BottomEdge:
            tickMark(at, 0, 1, tick);
            glyphs.draw(image, at - textWidth / 2, tick + gap, t.label);
            break;
        case Qt::LeftEdge:
            tickMark(w - tick, at, tick, 1);
            glyphs.draw(image, w - tick - gap - textWidth, at - textHeight / 2, t.label);
            break;
        case Qt::RightEdge:
            tickMark(0, at, tick, 1);
            glyphs.draw(image, tick + gap, at - textHeight / 2, t.label);
            break;
        }
    }

    if (ticks.unit.isEmpty())
        return;
    // The unit's name at the far end, on a patch of background so that no label runs through it.
    const int textWidth = glyphs.width(ticks.unit);
    const int unitWidth = textWidth + 2 * gap;
    if (horizontal) {
        const int top = edge == Qt::TopEdge ? 0 : h - textHeight;
        fillRect(image, QRect(w - unitWidth, top, unitWidth, textHeight), background);
        glyphs.draw(image, w - textWidth, top, ticks.unit);
    } else {
        fillRect(image, QRect(0, h - textHeight, w, textHeight), background);
        glyphs.draw(image, (w - textWidth) / 2, h - textHeight, ticks.unit);
    }
}
