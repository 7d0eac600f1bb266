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
    // The storage is looked up once: scanLine() checks for sharing on every call, which costs
    // more than the copy of a narrow row.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto *first = reinterpret_cast<QRgb *>(bits + area.top() * stride) + area.left();
    std::fill(first, first + area.width(), color);
    const size_t bytes = size_t(area.width()) * sizeof(QRgb);
    for (int y = area.top() + 1; y <= area.bottom(); ++y)
        std::memcpy(reinterpret_cast<QRgb *>(bits + y * stride) + area.left(), first, bytes);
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
