/*
 * Builds the 256-entry sonogram palettes and the 255-entry density palettes for each colour map,
 * and converts between maps and their words and titles. Viridis, Inferno and Grey come from anchor
 * tables that colourAt interpolates linearly. Classic is handed to buildColorRamp or
 * densityPalette. colourMaps fixes the order that colourMapWords and colourMapOfWord walk, so a
 * map missing from that list has no word and cannot be parsed.
 */
#include "colourmap.h"

#include "densityimage.h"
#include "sonoimage.h"

#include <algorithm>
#include <cmath>

namespace {

// Colours at evenly spaced points of the published maps; the tables interpolate between them
// in RGB, which keeps their lightness rising evenly to within a few per cent.
struct Anchor
{
    // Channels in 0 .. 255, as qRgb takes them.
    int red, green, blue;
};

// Ten anchors, so positions 0 .. 1 fall into nine equal segments.
const QVector<Anchor> viridisAnchors = {{68, 1, 84},    {72, 40, 120},  {62, 74, 137},  {49, 104, 142},
                                        {38, 130, 142}, {31, 158, 137}, {53, 183, 121}, {110, 206, 88},
                                        {181, 222, 43}, {253, 231, 37}};
const QVector<Anchor> infernoAnchors = {{0, 0, 4},      {27, 12, 65},   {74, 12, 107},  {120, 28, 109},
                                        {165, 44, 96},  {207, 68, 70},  {237, 105, 37}, {251, 155, 6},
                                        {247, 209, 61}, {252, 255, 164}};
const QVector<Anchor> greyAnchors = {{0, 0, 0}, {255, 255, 255}};

// Classic falls back to grey here, but both palette builders return before reaching this with
// Classic.
const QVector<Anchor> &anchorsOf(ColourMap map)
{
    switch (map) {
    case ColourMap::Viridis: return viridisAnchors;
    case ColourMap::Inferno: return infernoAnchors;
    case ColourMap::Grey:
    case ColourMap::Classic: break;
    }
    return greyAnchors;
}

// The map at position t of 0 .. 1.
QRgb colourAt(const QVector<Anchor> &anchors, double t)
{
    // For example, t = 0.5 with ten anchors gives at = 4.5, low = 4 and f = 0.5, halfway between
    // anchors 4 and 5.
    const double at = std::clamp(t, 0.0, 1.0) * double(anchors.size() - 1);
    // At t = 1, at equals the last index, and low + 1 would run past the end. Capping low one
    // lower gives f = 1, which is exactly the last anchor.
    const int low = std::min(int(at), anchors.size() - 2);
    const double f = at - double(low);
    const Anchor &a = anchors[low];
    const Anchor &b = anchors[low + 1];
    const auto mix = [f](int x, int y) { return int(std::lround(double(x) + f * double(y - x))); };
    return qRgb(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
}

} // namespace

const QVector<ColourMap> &colourMaps()
{
    static const QVector<ColourMap> maps = {ColourMap::Classic, ColourMap::Viridis, ColourMap::Inferno, ColourMap::Grey};
    return maps;
}

QString colourMapWord(ColourMap map)
{
    switch (map) {
    case ColourMap::Classic: return QStringLiteral("classic");
    case ColourMap::Viridis: return QStringLiteral("viridis");
    case ColourMap::Inferno: return QStringLiteral("inferno");
    case ColourMap::Grey: return QStringLiteral("grey");
    }
    // A value outside the four enumerators gives an empty word, which colourMapOfWord never
    // matches.
    return QString();
}

QString colourMapTitle(ColourMap map)
{
    switch (map) {
    case ColourMap::Classic: return QStringLiteral("Classic green");
    case ColourMap::Viridis: return QStringLiteral("Viridis");
    case ColourMap::Inferno: return QStringLiteral("Inferno");
    case ColourMap::Grey: return QStringLiteral("Grey");
    }
    return QString();
}

QStringList colourMapWords()
{
    QStringList words;
    for (ColourMap map : colourMaps())
        words << colourMapWord(map);
    return words;
}

bool colourMapOfWord(const QString &word, ColourMap &map)
{
    for (ColourMap candidate : colourMaps()) {
        if (colourMapWord(candidate).compare(word, Qt::CaseInsensitive) == 0) {
            // On false, map is left as the caller passed it.
            map = candidate;
            return true;
        }
    }
    return false;
}

QVector<QRgb> colourMapPalette(ColourMap map, const QColor &background, const QColor &chart)
{
    if (map == ColourMap::Classic)
        return buildColorRamp(background, chart);
    const QVector<Anchor> &anchors = anchorsOf(map);
    QVector<QRgb> palette(kPaletteSize);
    for (int i = 0; i < kPaletteSize; ++i)
        palette[i] = colourAt(anchors, double(i) / double(kPaletteSize - 1));
    return palette;
}

QVector<QRgb> densityPaletteOf(ColourMap map)
{
    if (map == ColourMap::Classic)
        return densityPalette();
    const QVector<Anchor> &anchors = anchorsOf(map);
    QVector<QRgb> palette(255);
    palette[0] = qRgb(0, 0, 0);
    // A single sample must stand out from the empty black, so the map starts a little way in.
    for (int k = 1; k < palette.size(); ++k)
        palette[k] = colourAt(anchors, 0.15 + 0.85 * double(k - 1) / double(palette.size() - 2));
    return palette;
}
