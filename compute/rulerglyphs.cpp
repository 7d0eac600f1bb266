/*
 * Draws ruler text by copying pixels rather than shaping text. Each character is drawn once into
 * an ARGB32 image on the ruler background, with a QFont or with the built-in pixel font, and kept
 * in direct_ (codes below 128) or in others_. label() joins a text's glyphs side by side into one
 * image kept in labels_, and draw() copies that image into the target row by row with memcpy. The
 * caches are mutable, so const calls fill them. No glyph is ever redrawn, so the font and colours
 * stay fixed for the object's life.
 */
#include "rulerglyphs.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

// Only the line height and the ascent are kept from the metrics; each character's advance is asked
// for in drawGlyph.
RulerGlyphs::RulerGlyphs(const QFont &font, QColor ink, QColor background)
    : font_(font), ink_(ink.rgba()), background_(background.rgba())
{
    const QFontMetrics metrics(font_);
    height_ = metrics.height();
    ascent_ = metrics.ascent();
}

namespace {

// One character of the pixel font: seven rows of five bits, the leftmost pixel the highest bit.
struct PixelLetter
{
    ushort code;
    // Pixels from this letter's left edge to the next letter: 4 for the point and the colon, 6 for
    // the others.
    int advance;
    quint8 rows[7];
};

// The width of the blank drawn for a character the table lacks.
constexpr int kPixelAdvance = 6;
constexpr int kPixelHeight = 10;  // a blank row above the letters and two below

const PixelLetter pixelLetters[] = {
    {'0', 6, {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', 6, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', 6, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', 6, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', 6, {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', 6, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', 6, {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', 6, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', 6, {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', 6, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', 4, {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {':', 4, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', 6, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'+', 6, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'H', 6, {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'z', 6, {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}},
    {'k', 6, {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}}, {'M', 6, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {0x00B5, 6, {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x1D}}, {'s', 6, {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E}},
    {'m', 6, {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}}, {'d', 6, {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},
    {'B', 6, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
};

} // namespace

RulerGlyphs RulerGlyphs::pixelFont(QColor ink, QColor background)
{
    return RulerGlyphs(ink, background);
}

RulerGlyphs::RulerGlyphs(QColor ink, QColor background)
    : pixelFont_(true), ink_(ink.rgba()), background_(background.rgba()), height_(kPixelHeight),
      ascent_(kPixelHeight - 2)
{
}

RulerGlyphs::Glyph RulerGlyphs::drawPixelGlyph(QChar c) const
{
    const PixelLetter *letter = nullptr;
    // A linear search over the short table. With no match, the glyph stays blank at kPixelAdvance
    // wide.
    for (const PixelLetter &l : pixelLetters)
        if (l.code == c.unicode())
            letter = &l;
    Glyph g;
    g.image = QImage(letter ? letter->advance : kPixelAdvance, kPixelHeight, QImage::Format_ARGB32);
    g.image.fill(background_);
    if (letter) {
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (letter->rows[row] & (0x10 >> column))
                    g.image.setPixel(column, row + 1, ink_);
    }
    g.bits = g.image.constBits();
    g.stride = g.image.bytesPerLine();
    g.width = g.image.width();
    g.height = g.image.height();
    return g;
}

RulerGlyphs::Glyph RulerGlyphs::drawGlyph(QChar c) const
{
    if (pixelFont_)
        return drawPixelGlyph(c);
    Glyph g;
    // A negative advance counts as zero. Such a character gets an empty Glyph with null bits,
    // which width() counts as zero and composeLabel skips.
    const int advance = std::max(0, QFontMetrics(font_).horizontalAdvance(c));
    if (advance == 0)
        return g;  // a character with no advance leaves no mark
    g.image = QImage(advance, std::max(1, height_), QImage::Format_ARGB32);
    g.image.fill(background_);
    {
        // The painter is closed at the end of this scope, before the bits are read, so the drawing
        // is complete in the image.
        QPainter painter(&g.image);
        painter.setFont(font_);
        painter.setPen(QColor::fromRgba(ink_));
        // Drawn at the baseline, ascent_ below the top, so the glyph spans the line height.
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
    // directDrawn_ tells an entry not yet drawn from a drawn glyph with null bits, since both look
    // alike in direct_.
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
    // Drawn on first use and stored; the returned reference points into the hash.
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
    // An empty text, or one made only of characters without advance, gives a label with null bits,
    // which draw() skips.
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
            // Rows past the label's height are cut off; each glyph row is copied in at column x.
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
    // Clipped to the image. Example: x = −3 with a 20-wide label gives from 0 and to 17, so label
    // columns 3..19 are copied.
    const int from = std::max(0, x);
    const int to = std::min(image.width(), x + l.width);
    if (from >= to || !l.bits)
        return;
    // The image's storage is looked up once: per row it would detach and check every time.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int rowFrom = std::max(0, y);
    // Rows stop at the image's bottom and at the shorter of the line height and the label's
    // height.
    const int rowTo = std::min({image.height(), y + height_, y + l.height});
    const size_t bytes = size_t(to - from) * sizeof(QRgb);
    for (int row = rowFrom; row < rowTo; ++row)
        std::memcpy(reinterpret_cast<QRgb *>(bits + row * stride) + from,
                    reinterpret_cast<const QRgb *>(l.bits + (row - y) * l.stride) + (from - x), bytes);
}
