#include "spectrumimage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void renderSpectrumColumns(QImage &plot, const QImage &background, const QVector<QLine> &lines, QRgb color,
                           QVector<int> &columnTops)
{
    const int width = std::min(plot.width(), background.width());
    const int height = std::min(plot.height(), background.height());
    if (width <= 0 || height <= 0)
        return;
    // A column is painted from the highest upper end among its lines down to the bottom row.
    columnTops.fill(height, width);
    int *tops = columnTops.data();
    for (const QLine &line : lines) {
        const int x = line.x1();
        if (x < 0 || x >= width || std::max(line.y1(), line.y2()) < height - 1)
            continue;
        tops[x] = std::min(tops[x], std::max(0, std::min(line.y1(), line.y2())));
    }
    // Row by row: the chart colour where the column's curve has begun, else the background.
    // Branch-free, since a spectrum's heights change at random from column to column.
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(plot.scanLine(y));
        const auto *backgroundRow = reinterpret_cast<const QRgb *>(background.constScanLine(y));
        int x = 0;
#if defined(__SSE2__)
        const __m128i rowIndex = _mm_set1_epi32(y);
        const __m128i chart = _mm_set1_epi32(int(color));
        for (; x + 4 <= width; x += 4) {
            const __m128i above = _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(tops + x)), rowIndex);
            const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i *>(backgroundRow + x));
            const __m128i pixels = _mm_or_si128(_mm_and_si128(above, back), _mm_andnot_si128(above, chart));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + x), pixels);
        }
#endif
        for (; x < width; ++x)
            row[x] = tops[x] <= y ? color : backgroundRow[x];
    }
}

// trunc(v + 0.5) as an int, for products that may lie far beyond any image.
static int roundedPixels(double v)
{
    const double r = std::trunc(v + 0.5);
    if (!(r > double(INT_MIN / 2)))
        return INT_MIN / 2;
    return r < double(INT_MAX / 2) ? int(r) : INT_MAX / 2;
}

QRect blockBarMark(int barWidth, int barHeight, quint64 allSmplCount, quint64 visibleSmplCount,
                   quint64 numFirstSmpl)
{
    if (allSmplCount == 0 || barWidth <= 0 || barHeight <= 0)
        return QRect();
    const float scale = float(barWidth) / float(allSmplCount);
    const int markWidth = std::max(8, roundedPixels(double(visibleSmplCount) * scale));
    const int markX = roundedPixels(double(numFirstSmpl) * scale);
    return QRect(markX, 0, markWidth, barHeight);
}
