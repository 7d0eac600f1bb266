#include "overviewcolumns.h"

#include "vectorops.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// a · b / c rounded down (up with roundUp), for a, b, c ≥ 0, c > 0: in 64 bits while the
// product fits (any recording with a few thousand bins), in 128 bits beyond.
qint64 scaledQuotient(qint64 a, qint64 b, qint64 c, bool roundUp)
{
    qint64 product;
    if (!__builtin_mul_overflow(a, b, &product))
        return product / c + (roundUp && product % c != 0 ? 1 : 0);
    const __int128 wide = __int128(a) * b;
    return qint64(wide / c + (roundUp && wide % c != 0 ? 1 : 0));
}

// Adds the samples first .. first + count - 1 to their bins, one run per bin: power(offset, n,
// sum, peak) adds the run of n samples that starts offset samples into the chunk.
template <typename PowerRun>
void accumulateRuns(QVector<OverviewBin> &bins, qint64 sampleCount, qint64 first, qint64 count, PowerRun power)
{
    const int binCount = bins.size();
    if (binCount == 0 || sampleCount <= 0 || count <= 0)
        return;
    OverviewBin *out = bins.data();
    qint64 n = 0;
    int bin = overviewBinOf(first, sampleCount, binCount);
    qint64 end = bin + 1 < binCount ? overviewBinStart(bin + 1, sampleCount, binCount) : sampleCount;
    while (n < count) {
        const qint64 sample = first + n;
        while (sample >= end && bin + 1 < binCount) {
            ++bin;
            end = bin + 1 < binCount ? overviewBinStart(bin + 1, sampleCount, binCount) : sampleCount;
        }
        const qint64 run = std::max<qint64>(1, std::min(count - n, end - sample));
        float peak = out[bin].peakPower;
        double sum = 0.0;
        power(n, run, sum, peak);
        out[bin].peakPower = peak;
        out[bin].powerSum += sum;
        out[bin].samples += run;
        n += run;
    }
}

} // namespace

int overviewBinOf(qint64 sample, qint64 sampleCount, int binCount)
{
    if (sampleCount <= 0 || binCount <= 0)
        return 0;
    if (sample <= 0)
        return 0;
    return int(std::min<qint64>(scaledQuotient(sample, binCount, sampleCount, false), binCount - 1));
}

qint64 overviewBinStart(int bin, qint64 sampleCount, int binCount)
{
    if (binCount <= 0 || bin <= 0 || sampleCount <= 0)
        return 0;
    return scaledQuotient(bin, sampleCount, binCount, true);
}

void accumulateOverview(QVector<OverviewBin> &bins, qint64 sampleCount, const Complex32f *samples, qint64 first,
                        qint64 count)
{
    accumulateRuns(bins, sampleCount, first, count, [samples](qint64 offset, qint64 n, double &sum, float &peak) {
        vec::powerSumPeak(samples + offset, n, sum, peak);
    });
}

void accumulateOverviewInt16(QVector<OverviewBin> &bins, qint64 sampleCount, const char *raw, qint64 first,
                             qint64 count)
{
    accumulateRuns(bins, sampleCount, first, count, [raw](qint64 offset, qint64 n, double &sum, float &peak) {
        vec::int16PowerSumPeak(raw + 4 * offset, n, sum, peak);
    });
}

QVector<OverviewColumn> overviewColumns(const QVector<OverviewBin> &bins, int columns)
{
    QVector<OverviewColumn> result(std::max(0, columns));
    const int binCount = bins.size();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int c = 0; c < columns; ++c) {
        // Every bin belongs to exactly one column, so no peak is lost or counted twice.
        const int from = int((qint64(c) * binCount) / columns);
        const int to = std::max(from + 1, int((qint64(c + 1) * binCount) / columns));
        float peak = 0.0f;
        double sum = 0.0;
        qint64 samples = 0;
        for (int b = from; b < std::min(to, binCount); ++b) {
            peak = std::max(peak, bins[b].peakPower);
            sum += bins[b].powerSum;
            samples += bins[b].samples;
        }
        if (samples == 0 || from >= binCount) {
            result[c] = {nan, nan};
            continue;
        }
        result[c].peakDb = float(10.0 * std::log10(double(peak)));
        result[c].meanDb = float(10.0 * std::log10(sum / double(samples)));
    }
    return result;
}
