#include "densitymap.h"

#include "kerneldispatch.h"
#include "palettekernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace density {

namespace {

// Pixel indices are worked out a chunk at a time in a loop the compiler can vectorise; the
// increments (a scatter with collisions) then run as a plain loop.
constexpr int chunk = 512;

// The column of the trace's point j: its x rounded, x = j · step lying in [0, width].
int traceColumn(qint64 j, float step) { return int(double(float(j) * step) + 0.5); }

// The first point after `begin` whose column differs from the column of `begin` (m if none).
// Columns never decrease with j, so a guess from the step is corrected by walking a few points.
qint64 columnEnd(qint64 begin, qint64 m, float step)
{
    const int column = traceColumn(begin, step);
    const double guess = std::ceil((double(column) + 0.5) / double(step));
    qint64 end = guess < double(m) ? std::max(begin + 1, qint64(guess)) : m;
    while (end < m && traceColumn(end, step) == column)
        ++end;
    while (end - 1 > begin && traceColumn(end - 1, step) != column)
        --end;
    return end;
}

TARVIX_KERNEL_BODY void traceRowsBody(const float *__restrict values, int n, float half, float scale, float yLimit,
                                      int *__restrict ys)
{
    for (int j = 0; j < n; ++j) {
        float fy = half - scale * values[j];
        // Rows past −2 or height + 1 can never give an index inside the map; clamping them
        // there (NaN included) keeps the conversion defined without changing any count.
        fy = fy > -2.0f ? fy : -2.0f;
        fy = fy < yLimit ? fy : yLimit;
        ys[j] = int(fy);
    }
}

TARVIX_DISPATCH(void, traceRows, (const float *values, int n, float half, float scale, float yLimit, int *ys),
                (values, n, half, scale, yLimit, ys))

// The trace's x never decreases, so the points of one column arrive together. They are
// counted in a small histogram over the rows −2 .. height + 1, which stays in the first-level
// cache, in four interleaved copies so that points landing on the same pixel one after another
// do not wait for each other; the column is added into the map when x moves on.
class ColumnHistogram
{
public:
    ColumnHistogram(int mapWidth, int mapHeight, int *map)
        : width(mapWidth), size(mapWidth * mapHeight), rows(mapHeight + 4), counts(map),
          bins(std::size_t(4 * rows), 0), sums(std::size_t(rows), 0)
    {
    }

    // The points that follow lie in this column.
    void startColumn(int x)
    {
        flush();
        column = x;
    }

    // Rows of points of the current column, four at a time, one copy each.
    void add(const int *ys, int n)
    {
        int *b0 = bins.data() + 2;
        int *b1 = b0 + rows;
        int *b2 = b1 + rows;
        int *b3 = b2 + rows;
        int j = 0;
        for (; j + 4 <= n; j += 4) {
            ++b0[ys[j]];
            ++b1[ys[j + 1]];
            ++b2[ys[j + 2]];
            ++b3[ys[j + 3]];
        }
        for (; j < n; ++j)
            ++b0[ys[j]];
    }

    void flush()
    {
        if (column < 0)
            return;
        sumCopies();
        // Every row is added, zero or not: a test for zero mispredicts on noisy traces.
        for (int r = 0; r < rows; ++r) {
            // y·width + x, with x == width folding into column 0 of the next row.
            const long long idx = (long long)(r - 2) * width + column;
            if (idx >= 0 && idx < size)
                counts[idx] += sums[std::size_t(r)];
        }
        column = -1;
    }

private:
    void sumCopies()
    {
        int *b = bins.data();
        int *s = sums.data();
        for (int r = 0; r < rows; ++r) {
            s[r] = b[r] + b[rows + r] + b[2 * rows + r] + b[3 * rows + r];
            b[r] = b[rows + r] = b[2 * rows + r] = b[3 * rows + r] = 0;
        }
    }

    int width;
    int size;
    int rows;
    int *counts;
    std::vector<int> bins;
    std::vector<int> sums;
    int column = -1;
};

// A point whose x lies outside [−2, width + 1] or whose y lies outside [−2, height + 1] is
// dropped: for finite samples the scale keeps every point within 45 % of the smaller side from
// the centre, so only NaN and infinities get there. Inside those bounds x = −1 or x = width
// still folds into the neighbouring row, as the index rule says.
TARVIX_KERNEL_BODY void planeIndicesBody(const Complex32f *__restrict samples, int n, int width, int height, float scale, float cx,
                  float cy, int *__restrict idx)
{
    const float xLimit = float(width) + 1.0f;
    const float yLimit = float(height) + 1.0f;
    for (int j = 0; j < n; ++j) {
        const float fx = samples[j].re / scale + cx;
        const float fy = samples[j].im / scale + cy;
        const bool inside = fx > -2.0f && fx < xLimit && fy > -2.0f && fy < yLimit;
        const float sx = inside ? fx : 0.0f;
        const float sy = inside ? fy : 0.0f;
        idx[j] = inside ? int(sx) + int(sy) * width : -1;
    }
}

TARVIX_DISPATCH(void, planeIndices,
                (const Complex32f *samples, int n, int width, int height, float scale, float cx, float cy, int *idx),
                (samples, n, width, height, scale, cx, cy, idx))

// Every index the kernels form lies within ±(height + 3)·width.
bool fitsIntIndices(int width, int height) { return qint64(width) * (qint64(height) + 3) < (qint64(1) << 31); }

TARVIX_KERNEL_BODY void addLowCountsBody(const quint16 *__restrict low, int n, int *__restrict counts)
{
    for (int k = 0; k < n; ++k)
        counts[k] += low[k];
}

TARVIX_DISPATCH(void, addLowCounts, (const quint16 *low, int n, int *counts), (low, n, counts))

}  // namespace

void countTracePoints(const float *values, qint64 m, int width, int height, float half, float scale, float step,
                      int *counts)
{
    if (width <= 0 || height <= 0 || m <= 0 || !fitsIntIndices(width, height))
        return;
    const float yLimit = float(height) + 1.0f;
    int ys[chunk];
    ColumnHistogram histogram(width, height, counts);
    // Column by column: the points of one column are found from the step once, not per point.
    for (qint64 begin = 0; begin < m;) {
        const qint64 end = columnEnd(begin, m, step);
        histogram.startColumn(traceColumn(begin, step));
        for (qint64 first = begin; first < end; first += chunk) {
            const int n = int(std::min<qint64>(chunk, end - first));
            traceRows(values + first, n, half, scale, yLimit, ys);
            histogram.add(ys, n);
        }
        begin = end;
    }
    histogram.flush();
}

void countPlanePoints(const Complex32f *samples, qint64 n, int width, int height, float scale, float cx, float cy,
                      int *counts)
{
    if (width <= 0 || height <= 0 || n <= 0 || !fitsIntIndices(width, height))
        return;
    const int size = width * height;
    if (!(scale != 0.0f)) {
        const int centre = int(cx) + int(cy) * width;
        if (centre >= 0 && centre < size)
            counts[centre] += int(std::min<qint64>(n, std::numeric_limits<int>::max() - counts[centre]));
        return;
    }
    // The points of a plane fall all over the map, so the counting runs on 16-bit counters (half
    // the footprint, so a typical map stays in the second-level cache); a counter that wraps
    // carries 65536 into the int map, and the rest is added at the end.
    std::vector<quint16> low(std::size_t(size), 0);
    int idx[chunk];
    for (qint64 first = 0; first < n; first += chunk) {
        const int len = int(std::min<qint64>(chunk, n - first));
        planeIndices(samples + first, len, width, height, scale, cx, cy, idx);
        for (int j = 0; j < len; ++j) {
            if (unsigned(idx[j]) < unsigned(size) && ++low[std::size_t(idx[j])] == 0)
                counts[idx[j]] += 65536;
        }
    }
    addLowCounts(low.data(), size, counts);
}

namespace {

TARVIX_KERNEL_BODY int maxCountBody(const int *__restrict counts, qint64 n)
{
    int best = 0;
    for (qint64 k = 0; k < n; ++k)
        best = counts[k] > best ? counts[k] : best;
    return best;
}

TARVIX_KERNEL_BODY void countsToLevelsBody(const int *__restrict counts, int n, float factor, quint8 *__restrict levels)
{
    for (int x = 0; x < n; ++x) {
        const double scaled = double(float(counts[x]) * factor) + 0.5;
        int level = scaled < 254.0 ? int(scaled) : 254;
        level = level > 0 ? level : 0;
        levels[x] = quint8(level);
    }
}

TARVIX_DISPATCH(void, countsToLevels, (const int *counts, int n, float factor, quint8 *levels),
                (counts, n, factor, levels))

}  // namespace

TARVIX_DISPATCH(int, maxCount, (const int *counts, qint64 n), (counts, n))

void countsToColours(const int *counts, int n, float factor, const quint32 *palette, quint32 *out)
{
    // Levels first in a loop that vectorises, then the table look-up, a plain load and store.
    constexpr int span = 1024;
    quint8 levels[span];
    for (int first = 0; first < n; first += span) {
        const int len = std::min(span, n - first);
        countsToLevels(counts + first, len, factor, levels);
        vec::lookUpColours(levels, len, palette, out + first);
    }
}

}  // namespace density
