#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>

// The characters of ruler labels, each drawn once with the font on the ruler's background, then
// put side by side into label pictures that are kept and copied into a ruler's image row by row:
// a ruler's labels change with every zoom and scroll, and shaping them as text each time cost
// more than the sonogram picture beside them. Labels are digits, signs, points and unit names,
// which no font kerns, so placing glyph after glyph by their whole-pixel advances gives the text
// as the font sets it to within a pixel of its width.
class RulerGlyphs
{
public:
    RulerGlyphs(const QFont &font, QColor ink, QColor background);
    // Letters of the program's own 5 × 7 pixel font, for pictures made where no font can be
    // drawn (a process without a display): digits, signs, points, colons and the letters of the
    // units; any other character leaves a blank of the same advance.
    static RulerGlyphs pixelFont(QColor ink, QColor background);

    const QFont &font() const { return font_; }
    bool isPixelFont() const { return pixelFont_; }
    QRgb ink() const { return ink_; }
    QRgb background() const { return background_; }

    // Height of one line of text.
    int height() const { return height_; }
    // Width of the text, the sum of its characters' advances.
    int width(const QString &text) const;
    // Writes the text with its top-left corner at (x, y) into image (32-bit), clipped to it.
    void draw(QImage &image, int x, int y, const QString &text) const;

private:
    // A drawn character with what the copy needs at hand, so that no call into QImage is made
    // per glyph row.
    struct Glyph
    {
        QImage image;
        const uchar *bits = nullptr;
        qsizetype stride = 0;
        int width = 0;
        int height = 0;
    };

    const Glyph &glyph(QChar c) const;
    Glyph drawGlyph(QChar c) const;
    // A whole label, its characters side by side, made once and then copied a row at a time.
    const Glyph &label(const QString &text) const;
    Glyph composeLabel(const QString &text) const;

    // The pixel font's: no font metrics are asked for, as they need a display.
    RulerGlyphs(QColor ink, QColor background);
    Glyph drawPixelGlyph(QChar c) const;

    QFont font_;
    bool pixelFont_ = false;
    QRgb ink_;
    QRgb background_;
    int height_ = 0;
    int ascent_ = 0;
    // Labels are nearly all ASCII: those are found by index, the rest by hash.
    static constexpr int kDirectGlyphs = 128;
    mutable Glyph direct_[kDirectGlyphs];
    mutable bool directDrawn_[kDirectGlyphs] = {};
    mutable QHash<QChar, Glyph> others_;
    static constexpr int kMaxLabels = 512;
    mutable QHash<QString, Glyph> labels_;
};
