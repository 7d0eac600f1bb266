/*
 * Turns sonogram levels into pixels. A colour ramp, optionally squared per channel, serves as the
 * palette; rescaleLevels maps levels into the range paletteIndex reads. renderSonogram then copies
 * the background and paints each row of windowSize levels, bins mapped one to one in zoom mode 0
 * or through runs from sonogramColumnRuns otherwise. stripBox gives the box of the shown rows on
 * the side strip.
 */
#include "sonoimage.h"

#include "scanlinefill.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Steps are a 256th of the colour difference, so entry i lies i/256 of the way and the last entry
// is set to exactly to; red 0 to 255 gives entry 128 the value 127.
QVector<QRgb> buildColorRamp(const QColor &from, const QColor &to)
{
    QVector<QRgb> palette(kPaletteSize);
    const double stepRed = (to.red() - from.red()) / 256.0;
    const double stepGreen = (to.green() - from.green()) / 256.0;
    const double stepBlue = (to.blue() - from.blue()) / 256.0;
    for (int i = 0; i < kPaletteSize - 1; ++i)
        palette[i] = qRgb(int(from.red() + i * stepRed), int(from.green() + i * stepGreen),
                          int(from.blue() + i * stepBlue));
    palette[kPaletteSize - 1] = to.rgb();
    return palette;
}

// Squares the channel on a 0–1 scale: 128 becomes 0.502² × 255 ≈ 64, while 0 and 255 stay put.
static int squareLaw(int channel)
{
    const double c = channel / 255.0;
    return int(c * c * 255.0);
}

void applyGamma(QVector<QRgb> &palette)
{
    for (QRgb &entry : palette)
        entry = qRgb(squareLaw(qRed(entry)), squareLaw(qGreen(entry)), squareLaw(qBlue(entry)));
}

static void measureRange(const QVector<float> &levels, LevelRange &range)
{
    // first() needs a non-empty vector; rescaleLevels returns on empty before calling this.
    range.levelMin = range.levelMax = levels.first();
    for (float v : levels) {
        if (v < range.levelMin)
            range.levelMin = v;
        else if (v > range.levelMax)
            range.levelMax = v;
    }
}

// With measure false, the range from an earlier call is reused, so several calls can share one
// scale. lo 0, hi 255 and a range of −80 to 0 give scale 3.1875, turning −40 into 127.5.
void rescaleLevels(QVector<float> &levels, float lo, float hi, bool measure, LevelRange &range)
{
    if (levels.isEmpty())
        return;
    if (measure)
        measureRange(levels, range);
    const float scale = (hi - lo) / (range.levelMax - range.levelMin);
    float *v = levels.data();
    const int count = levels.size();
    // Equal minimum and maximum divide by zero and give an infinite or NaN scale.
    if (!std::isfinite(scale)) {
        // No width to spread over: the picture shows the background where frames are.
        std::fill(v, v + count, -1.0f);
        return;
    }
    const float levelMin = range.levelMin;
    for (int i = 0; i < count; ++i)
        v[i] = lo + (v[i] - levelMin) * scale;
}

QVector<ColumnRun> sonogramColumnRuns(int plotWidth, int windowSize, int zoomMode)
{
    QVector<ColumnRun> runs;
    if (plotWidth <= 0 || windowSize <= 0)
        return runs;
    if (zoomMode == 0) {
        const int bins = std::min(plotWidth, windowSize);
        runs.reserve(bins);
        for (int j = 0; j < bins; ++j)
            runs.append({j, j, j + 1});
        return runs;
    }
    // Which bin owns each column, the later bin winning, then the owners as runs.
    QVector<int> owner(plotWidth, -1);
    // Width 1000 and windowSize 512 give kx ≈ 1.95: bin 0 claims columns 0–1 and bin 1 columns
    // 1–2, so column 1 goes to bin 1. With kx below 1 each bin claims one column and several bins
    // share it, the last of them winning.
    const float kx = float(plotWidth) / float(windowSize);
    for (int j = 0; j < windowSize; ++j) {
        const int x0 = int(float(j) * kx);
        for (int k = 0; float(k) < kx; ++k) {
            const int x = x0 + k;
            if (x >= 0 && x < plotWidth)
                owner[x] = j;
        }
    }
    // Unowned columns are skipped and keep the background; neighbouring columns of the same bin
    // merge into one run.
    for (int x = 0; x < plotWidth; ++x) {
        if (owner[x] < 0)
            continue;
        if (!runs.isEmpty() && runs.last().bin == owner[x] && runs.last().x1 == x)
            runs.last().x1 = x + 1;
        else
            runs.append({owner[x], x, x + 1});
    }
    return runs;
}

// One row of zoom mode 0: column j is bin j.
static void paintBinsOneToOne(QRgb *row, const float *levels, int bins, const QRgb *palette)
{
    for (int j = 0; j < bins; ++j)
        row[j] = palette[paletteIndex(levels[j])];
}

static void paintRuns(QRgb *row, const float *levels, const QVector<ColumnRun> &runs, const QRgb *palette)
{
    for (const ColumnRun &run : runs)
        std::fill(row + run.x0, row + run.x1, palette[paletteIndex(levels[run.bin])]);
}

// A row whose frame is cut short by the end of the levels: the bins that exist are painted in
// order, so a column keeps the last bin that exists rather than the background.
static void paintPartialRow(QRgb *row, const float *levels, int validBins, int plotWidth, int windowSize,
                            const QRgb *palette)
{
    const float kx = float(plotWidth) / float(windowSize);
    for (int j = 0; j < validBins; ++j) {
        const QRgb color = palette[paletteIndex(levels[j])];
        const int x0 = int(float(j) * kx);
        for (int k = 0; float(k) < kx && x0 + k < plotWidth; ++k)
            row[x0 + k] = color;
    }
}

void renderSonogram(QImage &plot, const QImage &background, const QVector<float> &levels,
                    const SonogramLayout &layout, const QVector<QRgb> &palette)
{
    if (plot.isNull() || palette.size() < kPaletteSize || layout.windowSize <= 0)
        return;
    // A plot of another size is replaced so the row copy and the row count match the background.
    if (plot.size() != background.size())
        plot = QImage(background.size(), QImage::Format_ARGB32);
    copyImageRows(plot, background);

    const int plotWidth = plot.width();
    const int W = layout.windowSize;
    const qint64 size = levels.size();
    // Only whole frames count toward the rows: 1000 levels with W 512 give one row.
    const qint64 rows = std::min<qint64>(plot.height(), size / W);
    if (rows <= 0 || layout.firstRow < 0)
        return;
    const QVector<ColumnRun> runs = layout.zoomMode == 0 ? QVector<ColumnRun>()
                                                         : sonogramColumnRuns(plotWidth, W, layout.zoomMode);
    const float *data = levels.constData();
    const QRgb *colors = palette.constData();
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 base = (layout.firstRow + i) * W;
        if (base >= size)
            break;  // this and every later row lies past the levels
        // validBins is below W only for a last frame cut short by the end of the levels, which
        // needs paintPartialRow because the runs assume a full frame.
        const int validBins = int(std::min<qint64>(W, size - base));
        auto *row = reinterpret_cast<QRgb *>(plot.scanLine(int(i)));
        if (layout.zoomMode == 0)
            paintBinsOneToOne(row, data + base, std::min(validBins, plotWidth), colors);
        else if (validBins == W)
            paintRuns(row, data + base, runs, colors);
        else
            paintPartialRow(row, data + base, validBins, plotWidth, W, colors);
    }
}

QRect stripBox(int stripWidth, int stripHeight, int rowCount, qint64 firstRow)
{
    if (rowCount <= 0 || stripWidth <= 0)
        return QRect();
    // stripHeight 200 and rowCount 1000 give sc 0.2: firstRow 500 puts the box's top at 100, and
    // the box is 200 × 0.2 = 40 pixels tall.
    const float sc = float(stripHeight) / float(rowCount);
    const double top = std::trunc(double(float(firstRow) * sc));
    const double height = std::trunc(double(float(stripHeight) * sc));
    // Boxes far outside the strip are cut to a range a QRect can hold; they show nothing anyway.
    const double limit = std::numeric_limits<int>::max() / 4;
    if (height <= 0 || top > limit)
        return QRect();
    return QRect(0, int(top), stripWidth, int(std::min(height, limit)));
}
