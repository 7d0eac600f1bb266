/*
 * Lays out and paints rulers. layOutRuler turns ticks into rects for the tick marks, the labels
 * and the unit, moving or dropping labels so that none touch; drawMarks paints those rects onto a
 * background, and renderRuler does both on a freshly filled image. RulerPicture keeps its last
 * image along with what drew it. On a later draw whose size, edge, style and glyph settings match,
 * it erases the old layout, recomputed from its stored ticks, and draws the new one; otherwise it
 * renders from scratch.
 */
#include "rulerpicture.h"

#include "scanlinefill.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves a label along the ruler into [low, high − length], or gives an empty rect where it does
// not fit or would touch a label kept before it.
QRect keepInside(QRect label, bool horizontal, int low, int high, const QVector<QRect> &kept, int gap)
{
    // Only the coordinate along the ruler moves; the other stays where the caller put it.
    const int length = horizontal ? label.width() : label.height();
    if (high - low < length)
        return QRect();
    // Example: a 30-wide label with low 0 and high 200 moves from x = −10 to 0, and from x = 185
    // to 170.
    const int at = std::clamp(horizontal ? label.x() : label.y(), low, high - length);
    if (horizontal)
        label.moveLeft(at);
    else
        label.moveTop(at);
    // Widened by gap at both ends along the ruler, so a kept label nearer than gap pixels also
    // counts as touching.
    const QRect room = horizontal ? label.adjusted(-gap, 0, gap, 0) : label.adjusted(0, -gap, 0, gap);
    // Null entries are labels already left out and block nothing. Only labels placed earlier are
    // checked, so on a clash the later label goes.
    for (const QRect &other : kept)
        if (!other.isNull() && room.intersects(other))
            return QRect();
    return label;
}

} // namespace

RulerLayout layOutRuler(QSize size, const RulerTicks &ticks, Qt::Edge edge, const RulerStyle &style,
                        const RulerGlyphs &glyphs)
{
    const int w = size.width();
    const int h = size.height();
    const int textHeight = glyphs.height();
    const int gap = 2;
    const int tick = style.tickLength;
    const bool horizontal = edge == Qt::TopEdge || edge == Qt::BottomEdge;
    RulerLayout marks;
    // The unit's name at the far end, on a patch of background so that no label runs through it.
    if (!ticks.unit.isEmpty()) {
        const int textWidth = glyphs.width(ticks.unit);
        if (horizontal) {
            const int unitWidth = textWidth + 2 * gap;
            // The name sits at the right end, against the row away from the plot. Its patch
            // reaches 2·gap further left than the text, which keeps labels clear of it.
            const int top = edge == Qt::TopEdge ? 0 : h - textHeight;
            marks.unitPatch = QRect(w - unitWidth, top, unitWidth, textHeight);
            marks.unitRect = QRect(w - textWidth, top, textWidth, textHeight);
        } else {
            // On a vertical ruler the patch takes the full width of the bottom line, with the name
            // centred in it.
            marks.unitPatch = QRect(0, h - textHeight, w, textHeight);
            marks.unitRect = QRect((w - textWidth) / 2, h - textHeight, textWidth, textHeight);
        }
    }
    // Labels stay whole: those at the ends move inside, clear of the unit, or are left out.
    const int labelEnd = horizontal ? (marks.unitPatch.isNull() ? w : marks.unitPatch.left() - gap)
                                    : (marks.unitPatch.isNull() ? h : marks.unitPatch.top() - gap);
    marks.tickRects.reserve(ticks.ticks.size());
    marks.labelRects.reserve(ticks.ticks.size());
    for (const RulerTick &t : ticks.ticks) {
        // Ticks are floored to whole pixels, the same rounding sameTicks compares.
        const int at = int(std::floor(t.pixel));
        const int textWidth = glyphs.width(t.label);
        QRect label;
        // Ticks start at the side facing the plot. Labels sit gap pixels past the tick's free end,
        // centred on the tick along the ruler.
        switch (edge) {
        case Qt::TopEdge:
            marks.tickRects.append(QRect(at, h - tick, 1, tick));
            label = QRect(at - textWidth / 2, h - tick - gap - textHeight, textWidth, textHeight);
            break;
        case Qt::BottomEdge:
            marks.tickRects.append(QRect(at, 0, 1, tick));
            label = QRect(at - textWidth / 2, tick + gap, textWidth, textHeight);
            break;
        case Qt::LeftEdge:
            marks.tickRects.append(QRect(w - tick, at, tick, 1));
            label = QRect(w - tick - gap - textWidth, at - textHeight / 2, textWidth, textHeight);
            break;
        case Qt::RightEdge:
            marks.tickRects.append(QRect(0, at, tick, 1));
            label = QRect(tick + gap, at - textHeight / 2, textWidth, textHeight);
            break;
        }
        // A rect is appended for every tick, null where the label is left out, so labelRects stays
        // index-aligned with tickRects and ticks.ticks; drawMarks and eraseMarks index them
        // together.
        marks.labelRects.append(keepInside(label, horizontal, 0, labelEnd, marks.labelRects, 2 * gap));
    }
    return marks;
}

namespace {

void drawMarks(QImage &image, const RulerLayout &marks, const RulerTicks &ticks, const RulerStyle &style,
               const RulerGlyphs &glyphs)
{
    const QRgb ink = style.ink.rgba();
    for (int i = 0; i < ticks.ticks.size(); ++i) {
        fillRect(image, marks.tickRects[i], ink);
        if (!marks.labelRects[i].isNull())
            glyphs.draw(image, marks.labelRects[i].x(), marks.labelRects[i].y(), ticks.ticks[i].label);
    }
    // isEmpty also holds for a null patch, so without a unit nothing more is drawn.
    if (marks.unitPatch.isEmpty())
        return;
    fillRect(image, marks.unitPatch, style.background.rgba());
    glyphs.draw(image, marks.unitRect.x(), marks.unitRect.y(), ticks.unit);
}

// Every pixel drawMarks may have written, back to the background.
void eraseMarks(QImage &image, const RulerLayout &marks, QRgb background)
{
    for (const QVector<QRect> *rects : {&marks.tickRects, &marks.labelRects})
        for (const QRect &rect : *rects)
            fillRect(image, rect, background);
    fillRect(image, marks.unitPatch, background);
    fillRect(image, marks.unitRect, background);
}

bool sameTicks(const RulerTicks &a, const RulerTicks &b)
{
    if (a.unit != b.unit || a.ticks.size() != b.ticks.size())
        return false;
    for (int i = 0; i < a.ticks.size(); ++i) {
        // Marks are placed by whole pixels, but a label's text is compared as it stands.
        if (std::floor(a.ticks[i].pixel) != std::floor(b.ticks[i].pixel) || a.ticks[i].label != b.ticks[i].label)
            return false;
    }
    return true;
}

bool sameStyle(const RulerStyle &a, const RulerStyle &b)
{
    return a.background == b.background && a.ink == b.ink && a.tickLength == b.tickLength;
}

}  // namespace

void renderRuler(QImage &image, const RulerTicks &ticks, Qt::Edge edge, const RulerStyle &style,
                 const RulerGlyphs &glyphs)
{
    fillImage(image, style.background.rgba());
    drawMarks(image, layOutRuler(image.size(), ticks, edge, style, glyphs), ticks, style, glyphs);
}

void RulerPicture::draw(QSize size, const RulerTicks &ticks, Qt::Edge edge, const RulerStyle &style,
                        const RulerGlyphs &glyphs)
{
    // The settings other than the ticks that decide the picture. When all of them match, the image
    // holds the old ticks' marks on plain background.
    const bool sameGround = drawn_ && image_.size() == size && edge == edge_ && sameStyle(style, style_) &&
                            glyphs.font() == font_ && glyphs.isPixelFont() == pixelFont_ && glyphs.ink() == ink_ &&
                            glyphs.background() == background_;
    if (sameGround && sameTicks(ticks, ticks_))
        return;
    if (sameGround) {
        // On a scroll most of a ruler is background before and after: only the old marks go.
        eraseMarks(image_, layOutRuler(size, ticks_, edge, style, glyphs), style.background.rgba());
        // Drawn after the erase, so a new mark where an old one stood is not wiped.
        drawMarks(image_, layOutRuler(size, ticks, edge, style, glyphs), ticks, style, glyphs);
    } else {
        if (image_.size() != size)
            image_ = QImage(size, QImage::Format_RGB32);
        renderRuler(image_, ticks, edge, style, glyphs);
        edge_ = edge;
        style_ = style;
        font_ = glyphs.font();
        pixelFont_ = glyphs.isPixelFont();
        ink_ = glyphs.ink();
        background_ = glyphs.background();
        drawn_ = true;
    }
    // Stored on both drawing paths, so the next erase recomputes exactly these marks.
    ticks_ = ticks;
}

void RulerPicture::invalidate()
{
    // Only the flag drops; the image and the stored settings stay until the next draw replaces
    // them.
    drawn_ = false;
}
