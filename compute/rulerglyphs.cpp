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

const QImage &RulerGlyphs::glyph(QChar c) const
{
    auto found = glyphs.constFind(c);
    if (found != glyphs.constEnd())
        return *found;
    const int advance = std::max(0, QFontMetrics(font_).horizontalAdvance(c));
    QImage image(std::max(1, advance), std::max(1, height_), QImage::Format_ARGB32);
    image.fill(background_);
    if (advance > 0) {
        QPainter painter(&image);
        painter.setFont(font_);
        painter.setPen(QColor::fromRgba(ink_));
        painter.drawText(0, ascent_, QString(c));
    }
    if (advance == 0)
        image = QImage();  // a character with no advance leaves no mark
    return *glyphs.insert(c, image);
}

int RulerGlyphs::width(const QString &text) const
{
    int w = 0;
    for (QChar c : text)
        w += glyph(c).width();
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
        const QImage &g = glyph(c);
        const int from = std::max(0, x);
        const int to = std::min(imageWidth, x + g.width());
        if (from < to && !g.isNull()) {
            const uchar *glyphBits = g.constBits();
            const qsizetype glyphStride = g.bytesPerLine();
            const int count = to - from;
            const int last = std::min(rowTo, y + g.height());
            for (int row = rowFrom; row < last; ++row) {
                // A glyph row is a few pixels: a plain loop beats a call to memcpy.
                auto *out = reinterpret_cast<QRgb *>(bits + row * stride) + from;
                const auto *in = reinterpret_cast<const QRgb *>(glyphBits + (row - y) * glyphStride) + (from - x);
                for (int k = 0; k < count; ++k)
                    out[k] = in[k];
            }
        }
        x += g.width();
    }
}
