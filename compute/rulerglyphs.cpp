#include "rulerglyphs.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

RulerGlyphs::RulerGlyphs(const QFont &font, QColor ink, QColor background)
    : font_(font), ink_(ink.rgba()), background_(background.rgba())
{
    const QFontMetrics metrics(font_);
    height_ = metrics.height();
    ascent_ = metrics.ascent();
}

RulerGlyphs::Glyph RulerGlyphs::drawGlyph(QChar c) const
{
    Glyph g;
    const int advance = std::max(0, QFontMetrics(font_).horizontalAdvance(c));
    if (advance == 0)
        return g;  // a character with no advance leaves no mark
    g.image = QImage(advance, std::max(1, height_), QImage::Format_ARGB32);
    g.image.fill(background_);
    {
        QPainter painter(&g.image);
        painter.setFont(font_);
        painter.setPen(QColor::fromRgba(ink_));
        painter.drawText(0, ascent_, QString(c));
    }
    g.bits = g.image.constBits();
    g.stride = g.image.bytesPerLine();
    g.width = g.image.width();
    g.height = g.image.height();
    return g;
}

const RulerGlyphs::Glyph &RulerGlyphs::glyph(QChar c) const
{
    const ushort code = c.unicode();
    if (code < kDirectGlyphs) {
        if (!directDrawn_[code]) {
            direct_[code] = drawGlyph(c);
            directDrawn_[code] = true;
        }
        return direct_[code];
    }
    auto found = others_.constFind(c);
    if (found != others_.constEnd())
        return *found;
    return *others_.insert(c, drawGlyph(c));
}

int RulerGlyphs::width(const QString &text) const
{
    int w = 0;
    for (QChar c : text)
        w += glyph(c).width;
    return w;
}

void RulerGlyphs::draw(QImage &image, int x, int y, const QString &text) const
{
    if (image.isNull())
        return;
    // The image's storage is looked up once: per row it would detach and check every time.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int imageWidth = image.width();
    const int rowFrom = std::max(0, y);
    const int rowTo = std::min(image.height(), y + height_);
    for (QChar c : text) {
        const Glyph &g = glyph(c);
        const int from = std::max(0, x);
        const int to = std::min(imageWidth, x + g.width);
        if (from < to && g.bits) {
            const uchar *glyphBits = g.bits;
            const qsizetype glyphStride = g.stride;
            const int count = to - from;
            const int last = std::min(rowTo, y + g.height);
            for (int row = rowFrom; row < last; ++row) {
                // A glyph row is a few pixels: a plain loop beats a call to memcpy.
                auto *out = reinterpret_cast<QRgb *>(bits + row * stride) + from;
                const auto *in = reinterpret_cast<const QRgb *>(glyphBits + (row - y) * glyphStride) + (from - x);
                for (int k = 0; k < count; ++k)
                    out[k] = in[k];
            }
        }
        x += g.width;
    }
}
