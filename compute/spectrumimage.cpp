#include "spectrumimage.h"

#include "palettekernels.h"

#include <algorithm>
#include <climits>
#include <cmath>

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
    for (int y = 0; y < height; ++y)
        vec::fillColumnsRow(tops, width, y, color, reinterpret_cast<const QRgb *>(background.constScanLine(y)),
                            reinterpret_cast<QRgb *>(plot.scanLine(y)));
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
