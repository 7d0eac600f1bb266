#pragma once

#include <QImage>
#include <QVector>

// 255 opaque colours: entry 0 black, entry k red k, green min(k + 128, 255), blue 0.
QVector<QRgb> densityPalette();

// Paints counts (one per pixel, row-major, image-sized) into image: level = count scaled so the
// densest pixel is 254, rounded; a map with no count gives black everywhere.
void paintDensity(const QVector<int> &counts, QImage &image, const QVector<QRgb> &palette);
