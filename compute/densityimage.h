#pragma once

#include <QImage>
#include <QVector>

// 255 opaque colours: entry 0 black, entry k red k, green min(k + 128, 255), blue 0.
QVector<QRgb> densityPalette();

// Paints counts (one per pixel, row-major, image-sized) into image through its scan lines:
// factor = 255/maxCount (in double, then float), level = trunc(count·factor + 0.5) clamped to
// 0 .. 254, pixel = palette[level]. Every pixel is written, so the densest pixel gets entry 254
// and an empty one entry 0; a map with no count at all gives entry 0 everywhere without any
// division. An image not in a 32-bit RGB format is converted to Format_ARGB32 first; counts
// missing at the end of a short map count as 0.
void paintDensity(const QVector<int> &counts, QImage &image, const QVector<QRgb> &palette);
