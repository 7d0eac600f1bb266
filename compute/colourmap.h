#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

// The colour maps of the sonogram and the density pictures: the classic ramp from the views'
// background colour to their chart colour, and maps whose lightness rises evenly, so that weak
// signals stand out from the noise. Each is a plain table, looked up once per level.
enum class ColourMap { Classic, Viridis, Inferno, Grey };

// The maps in menu order, their words (classic, viridis, inferno, grey) and their menu titles.
const QVector<ColourMap> &colourMaps();
QString colourMapWord(ColourMap map);
QString colourMapTitle(ColourMap map);
QStringList colourMapWords();
// The map a word names (case-insensitive); false for a word that names none.
bool colourMapOfWord(const QString &word, ColourMap &map);

// The sonogram's 256 opaque colours, entry 0 for the lowest level: for Classic the ramp
// buildColorRamp(background, chart), for the others the map's own colours.
QVector<QRgb> colourMapPalette(ColourMap map, const QColor &background, const QColor &chart);

// The density pictures' 255 colours: entry 0 (no sample) black, then the map from its dark end;
// Classic gives densityPalette() itself.
QVector<QRgb> densityPaletteOf(ColourMap map);
