/*
 * Fills and copies images row by row through their scan lines, writing QRgb values directly, so
 * the images must hold four bytes per pixel.
 */
#include "scanlinefill.h"

#include <algorithm>
#include <cstring>

void fillRect(QImage &image, const QRect &rect, QRgb color)
{
    const QRect area = rect.intersected(image.rect());
    if (area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(row + area.left(), row + area.right() + 1, color);
    }
}

void fillImage(QImage &image, QRgb color)
{
    fillRect(image, image.rect(), color);
}

void copyImageRows(QImage &target, const QImage &source)
{
    // Only the overlap of the two images is copied; the rest of target keeps its pixels.
    const int height = std::min(target.height(), source.height());
    const size_t bytes = size_t(std::min(target.width(), source.width())) * sizeof(QRgb);
    for (int y = 0; y < height; ++y)
        std::memcpy(target.scanLine(y), source.constScanLine(y), bytes);
}
