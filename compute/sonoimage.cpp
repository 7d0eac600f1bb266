#include "sonoimage.h"

#include "vectorops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

// The smallest and largest value, NaN skipped unless it comes first (then both are NaN and no
// finite scale follows).
static void measureRange(const QVector<float> &levels, LevelRange &range)
{
    const float *v = levels.constData();
    if (std::isnan(v[0])) {
        range.levelMin = v[0];
        range.levelMax = v[0];
        return;
    }
    vec::minMax(v, levels.size(), range.levelMin, range.levelMax);
}

void rescaleLevels(QVector<float> &levels, float lo, float hi, bool measure, LevelRange &range)
{
    if (levels.isEmpty())
        return;
    if (measure)
        measureRange(levels, range);
    const float scale = (hi - lo) / (range.levelMax - range.levelMin);
    float *v = levels.data();
    const int count = levels.size();
    if (!std::isfinite(scale)) {
        // No width to spread over: the picture shows the background where frames are.
        std::fill(v, v + count, -1.0f);
        return;
    }
    const float levelMin = range.levelMin;
    for (int i = 0; i < count; ++i)
        v[i] = lo + (v[i] - levelMin) * scale;
}

QVector<int> sonogramColumnOwners(int plotWidth, int windowSize, int zoomMode)
{
    QVector<int> owner(std::max(0, plotWidth), -1);
    if (plotWidth <= 0 || windowSize <= 0)
        return owner;
    if (zoomMode == 0) {
        for (int j = 0; j < std::min(plotWidth, windowSize); ++j)
            owner[j] = j;
        return owner;
    }
    const float kx = float(plotWidth) / float(windowSize);
    for (int j = 0; j < windowSize; ++j) {
        const int x0 = int(float(j) * kx);
        for (int k = 0; float(k) < kx && x0 + k < plotWidth; ++k)
            owner[x0 + k] = j;
    }
    return owner;
}

void rescaleToPaletteIndices(const QVector<float> &values, float lo, float hi, bool measure, LevelRange &range,
                             QVector<quint8> &indices)
{
    if (values.isEmpty())
        return;
    if (measure)
        measureRange(values, range);
    indices.resize(values.size());
    const float scale = (hi - lo) / (range.levelMax - range.levelMin);
    quint8 *out = indices.data();
    const float *v = values.constData();
    const int count = values.size();
    if (!std::isfinite(scale)) {
        std::fill(out, out + count, quint8(0));
        return;
    }
    vec::levelsToPaletteIndices(v, count, lo, range.levelMin, scale, out);
}

namespace {

// The column-to-bin map of a picture as windows of eight bins: column x shows bin
// chunkBase[x / 8] + lane[x]. Only possible where no run of eight columns shows more than eight
// bins (bins at least about as wide as columns); otherwise usable is false.
struct ColumnSpread
{
    bool usable = false;
    QVector<int> chunkBase;
    QVector<qint32> lane;
};

ColumnSpread columnSpread(const int *owner, int coveredColumns)
{
    ColumnSpread spread;
    spread.chunkBase.resize((coveredColumns + 7) / 8);
    spread.lane.resize(coveredColumns);
    for (int x0 = 0; x0 < coveredColumns; x0 += 8) {
        const int end = std::min(coveredColumns, x0 + 8);
        const int base = *std::min_element(owner + x0, owner + end);
        spread.chunkBase[x0 / 8] = base;
        for (int x = x0; x < end; ++x) {
            const int lane = owner[x] - base;
            if (lane > 7)
                return spread;
            spread.lane[x] = lane;
        }
    }
    spread.usable = true;
    return spread;
}

}  // namespace

// A whole frame: one palette lookup per bin that shows, the bins' colours spread or gathered over
// the covered columns, and the background beyond the last covered column. binColors has room for
// eight entries past the last bin, which a spread may read but never shows.
static void paintFrameRow(QRgb *row, const QRgb *backgroundRow, const quint8 *levels, int binsShown,
                          const int *owner, int coveredColumns, const ColumnSpread &spread, int plotWidth,
                          const QRgb *palette, QRgb *binColors)
{
    if (coveredColumns == 0) {
        // no bin reaches the plot
    } else if (binsShown == coveredColumns && owner[coveredColumns - 1] == coveredColumns - 1) {
        vec::lookUpColours(levels, binsShown, palette, row);  // one column per bin: straight into the row
    } else if (spread.usable) {
        vec::lookUpColours(levels, binsShown, palette, binColors);
        vec::spreadColours(binColors, spread.chunkBase.constData(), spread.lane.constData(), coveredColumns, row);
    } else {
        vec::lookUpColours(levels, binsShown, palette, binColors);
        vec::gatherColours(owner, coveredColumns, binColors, row);
    }
    std::memcpy(row + coveredColumns, backgroundRow + coveredColumns, size_t(plotWidth - coveredColumns) * sizeof(QRgb));
}

// A frame cut short by the end of the levels: the bins that exist are painted in order over the
// background, so a column keeps the last bin that exists.
static void paintPartialRow(QRgb *row, const quint8 *levels, int validBins, int plotWidth, const SonogramLayout &layout,
                            const QRgb *palette)
{
    if (layout.zoomMode == 0) {
        for (int j = 0; j < std::min(validBins, plotWidth); ++j)
            row[j] = palette[levels[j]];
        return;
    }
    const float kx = float(plotWidth) / float(layout.windowSize);
    for (int j = 0; j < validBins; ++j) {
        const QRgb color = palette[levels[j]];
        const int x0 = int(float(j) * kx);
        for (int k = 0; float(k) < kx && x0 + k < plotWidth; ++k)
            row[x0 + k] = color;
    }
}

void renderSonogram(QImage &plot, const QImage &background, const QVector<quint8> &levels,
                    const SonogramLayout &layout, const QVector<QRgb> &palette)
{
    if (plot.isNull() || palette.size() < kPaletteSize || layout.windowSize <= 0)
        return;
    if (plot.size() != background.size() || plot.format() != QImage::Format_ARGB32)
        plot = QImage(background.size(), QImage::Format_ARGB32);

    const int plotWidth = plot.width();
    const int plotHeight = plot.height();
    const int W = layout.windowSize;
    const qint64 size = levels.size();
    const qint64 rows = layout.firstRow < 0 ? 0 : std::min<qint64>(plotHeight, size / W);
    const QVector<int> owner = sonogramColumnOwners(plotWidth, W, layout.zoomMode);
    const int binsShown = layout.zoomMode == 0 ? std::min(W, plotWidth) : W;
    const int coveredColumns = int(std::count_if(owner.cbegin(), owner.cend(), [](int bin) { return bin >= 0; }));
    const ColumnSpread spread = columnSpread(owner.constData(), coveredColumns);
    QVector<QRgb> binColors(W + 8);
    const size_t rowBytes = size_t(plotWidth) * sizeof(QRgb);

    int y = 0;
    for (; y < rows; ++y) {
        const qint64 base = (layout.firstRow + y) * W;
        if (base >= size)
            break;  // this and every later row lies past the levels
        auto *row = reinterpret_cast<QRgb *>(plot.scanLine(y));
        const auto *backgroundRow = reinterpret_cast<const QRgb *>(background.constScanLine(y));
        const int validBins = int(std::min<qint64>(W, size - base));
        if (validBins == W) {
            paintFrameRow(row, backgroundRow, levels.constData() + base, binsShown, owner.constData(), coveredColumns,
                          spread, plotWidth, palette.constData(), binColors.data());
        } else {
            std::memcpy(row, backgroundRow, rowBytes);
            paintPartialRow(row, levels.constData() + base, validBins, plotWidth, layout, palette.constData());
        }
    }
    for (; y < plotHeight; ++y)
        std::memcpy(plot.scanLine(y), background.constScanLine(y), rowBytes);
}

QRect stripBox(int stripWidth, int stripHeight, int rowCount, qint64 firstRow)
{
    if (rowCount <= 0 || stripWidth <= 0)
        return QRect();
    const float sc = float(stripHeight) / float(rowCount);
    const double top = std::trunc(double(float(firstRow) * sc));
    const double height = std::trunc(double(float(stripHeight) * sc));
    // Boxes far outside the strip are cut to a range a QRect can hold; they show nothing anyway.
    const double limit = std::numeric_limits<int>::max() / 4;
    if (height <= 0 || top > limit)
        return QRect();
    return QRect(0, int(top), stripWidth, int(std::min(height, limit)));
}
