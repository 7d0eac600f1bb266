#include "rulerglyphs.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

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

RulerGlyphs::Glyph RulerGlyphs::composeLabel(const QString &text) const
{
    Glyph label;
    const int w = width(text);
    if (w == 0)
        return label;
    label.image = QImage(w, std::max(1, height_), QImage::Format_ARGB32);
    label.image.fill(background_);
    uchar *bits = label.image.bits();
    const qsizetype stride = label.image.bytesPerLine();
    int x = 0;
    for (QChar c : text) {
        const Glyph &g = glyph(c);
        if (g.bits) {
            for (int row = 0; row < g.height && row < label.image.height(); ++row)
                std::memcpy(reinterpret_cast<QRgb *>(bits + row * stride) + x, g.bits + row * g.stride,
                            size_t(g.width) * sizeof(QRgb));
        }
        x += g.width;
    }
    label.bits = label.image.constBits();
    label.stride = label.image.bytesPerLine();
    label.width = label.image.width();
    label.height = label.image.height();
    return label;
}

const RulerGlyphs::Glyph &RulerGlyphs::label(const QString &text) const
{
    auto found = labels_.constFind(text);
    if (found != labels_.constEnd())
        return *found;
    // Labels repeat from paint to paint (a scroll moves them, a zoom keeps most); a bound keeps a
    // long session of zooming from collecting every text it ever showed.
    if (labels_.size() >= kMaxLabels)
        labels_.clear();
    return *labels_.insert(text, composeLabel(text));
}

void RulerGlyphs::draw(QImage &image, int x, int y, const QString &text) const
{
    if (image.isNull())
        return;
    const Glyph &l = label(text);
    const int from = std::max(0, x);
    const int to = std::min(image.width(), x + l.width);
    if (from >= to || !l.bits)
        return;
    // The image's storage is looked up once: per row it would detach and check every time.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int rowFrom = std::max(0, y);
    const int rowTo = std::min({image.height(), y + height_, y + l.height});
    const size_t bytes = size_t(to - from) * sizeof(QRgb);
    for (int row = rowFrom; row < rowTo; ++row)
        std::memcpy(reinterpret_cast<QRgb *>(bits + row * stride) + from,
                    reinterpret_cast<const QRgb *>(l.bits + (row - y) * l.stride) + (from - x), bytes);
}
