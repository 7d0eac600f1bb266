/*
 * Palette of 255 opaque black entries; painting fills opaque black.
 */
#include "densityimage.h"

QVector<QRgb> densityPalette() { return QVector<QRgb>(255, 0xff000000); }
void paintDensity(const QVector<int> &, QImage &image, const QVector<QRgb> &) { image.fill(0xff000000); }
