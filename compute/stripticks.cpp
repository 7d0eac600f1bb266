/*
 * Maps sample positions of the whole recording to strip columns and paints each tick there:
 * drawStripTicks asks stripColumnOf for a tick's column and writes its opaque colour straight into
 * the first `length` scan lines.
 */
#include "stripticks.h"

#include <algorithm>

int stripColumnOf(qint64 sample, qint64 sampleCount, int width)
{
    if (sampleCount <= 0 || width <= 0 || sample < 0 || sample >= sampleCount)
        return -1;
    // In long double: sample · width overflows no 64-bit integer this way and stays exact enough.
    const auto column = qint64((long double)(sample) * width / (long double)(sampleCount));
    // Clamping keeps the column inside the image even if the long double rounding reaches width;
    // e.g. sample 999 of 1000 at width 100 gives 99.9, so column 99.
    return int(std::clamp<qint64>(column, 0, width - 1));
}

void drawStripTicks(QImage &image, const QVector<StripTick> &ticks, qint64 sampleCount, int length)
{
    if (image.isNull() || ticks.isEmpty())
        return;
    // Only 32-bit formats let pixels be written as QRgb words; image is replaced by the converted
    // copy.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const int rows = std::min(length, image.height());
    const int width = image.width();
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const StripTick &tick : ticks) {
        const int x = stripColumnOf(tick.sample, sampleCount, width);
        if (x < 0)
            continue;
        // Alpha is forced to 0xFF so a colour given without alpha still shows in ARGB32.
        const QRgb colour = tick.colour | 0xFF000000u;
        for (int y = 0; y < rows; ++y)
            reinterpret_cast<QRgb *>(bits + y * stride)[x] = colour;
    }
}

int stripTickLength(int height)
{
    return std::max(3, height / 4);
}
