/*
 * Turns a map of per-pixel counts into a coloured image. densityPalette gives the classic
 * 255-colour table. paintDensity scales every count against the largest, so the densest pixel
 * lands on the top entry, and writes each scan line through density::countsToColours.
 */
#include "densityimage.h"

#include "densitymap.h"

#include <algorithm>

QVector<QRgb> densityPalette()
{
    QVector<QRgb> palette(255);
    palette[0] = qRgb(0, 0, 0);
    for (int k = 1; k < 255; ++k)
        palette[k] = qRgb(k, std::min(k + 128, 255), 0);
    return palette;
}

void paintDensity(const QVector<int> &counts, QImage &image, const QVector<QRgb> &palette)
{
    if (image.isNull())
        return;
    // Scan lines are written as 32-bit words below, so any other format must be converted first.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32);

    // A palette shorter than the 255 levels is padded with its last colour (or black).
    QVector<QRgb> levels = palette;
    const QRgb fill = levels.isEmpty() ? qRgb(0, 0, 0) : levels.last();
    while (levels.size() < 255)
        levels.append(fill);

    const int width = image.width();
    const int height = image.height();
    // Counts beyond width · height are ignored, and a shorter map limits how many are read.
    const qint64 available = std::min<qint64>(counts.size(), qint64(width) * height);
    const int densest = density::maxCount(counts.constData(), available);
    if (densest <= 0) {
        image.fill(levels[0]);
        return;
    }
    // For example, a densest count of 510 gives a factor of 0.5.
    const float factor = float(255.0 / double(densest));
    QVector<int> zeros;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        const qint64 first = qint64(y) * width;
        // Rows wholly covered by counts are read in place. A partial or missing row is copied into
        // a zero-padded buffer, so countsToColours always gets a full width of values.
        if (first + width <= available) {
            density::countsToColours(counts.constData() + first, width, factor, levels.constData(), line);
        } else {
            // The buffer is sized once, on the first short row, then reused.
            if (zeros.isEmpty())
                zeros.fill(0, width);
            const int have = int(std::max<qint64>(0, available - first));
            if (have > 0)
                std::copy_n(counts.constData() + first, have, zeros.data());
            std::fill(zeros.begin() + have, zeros.end(), 0);
            density::countsToColours(zeros.constData(), width, factor, levels.constData(), line);
        }
    }
}
