#include "scanlinefill.h"

#include <algorithm>
#include <cstring>

void fillRect(QImage &image, const QRect &rect, QRgb color)
{
    const QRect area = rect.intersected(image.rect());
    if (area.isEmpty())
        return;
    // One row filled pixel by pixel, the others copied from it: memcpy moves the bytes in the
    // widest stores the machine has.
    auto *first = reinterpret_cast<QRgb *>(image.scanLine(area.top())) + area.left();
    std::fill(first, first + area.width(), color);
    const size_t bytes = size_t(area.width()) * sizeof(QRgb);
    for (int y = area.top() + 1; y <= area.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb *>(image.scanLine(y)) + area.left(), first, bytes);
}

void fillImage(QImage &image, QRgb color)
{
    fillRect(image, image.rect(), color);
}

void copyImageRows(QImage &target, const QImage &source)
{
    const int height = std::min(target.height(), source.height());
    const size_t bytes = size_t(std::min(target.width(), source.width())) * sizeof(QRgb);
    for (int y = 0; y < height; ++y)
        std::memcpy(target.scanLine(y), source.constScanLine(y), bytes);
}
