#include "overviewcolumns.h"

#include "vectorops.h"

#include <algorithm>
#include <cmath>
#include <limits>

int overviewBinOf(qint64 sample, qint64 sampleCount, int binCount)
{
    if (sampleCount <= 0 || binCount <= 0)
        return 0;
    // In long double: a 10 GB recording times a few thousand bins overflows 64 bits.
    const long double bin = (long double)sample * binCount / sampleCount;
    return int(std::clamp<long double>(std::floor(bin), 0, binCount - 1));
}

qint64 overviewBinStart(int bin, qint64 sampleCount, int binCount)
{
    if (binCount <= 0)
        return 0;
    return qint64(std::ceil((long double)bin * sampleCount / binCount));
}

void accumulateOverview(QVector<OverviewBin> &bins, qint64 sampleCount, const Complex32f *samples, qint64 first,
                        qint64 count)
{
    const int binCount = bins.size();
    if (binCount == 0 || sampleCount <= 0 || count <= 0)
        return;
    OverviewBin *out = bins.data();
    qint64 n = 0;
    while (n < count) {
        const qint64 sample = first + n;
        const int bin = overviewBinOf(sample, sampleCount, binCount);
        const qint64 end = bin + 1 < binCount ? overviewBinStart(bin + 1, sampleCount, binCount) : sampleCount;
        const qint64 run = std::max<qint64>(1, std::min(count - n, end - sample));
        float peak = out[bin].peakPower;
        double sum = 0.0;
        vec::powerSumPeak(samples + n, run, sum, peak);
        out[bin].peakPower = peak;
        out[bin].powerSum += sum;
        out[bin].samples += run;
        n += run;
    }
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
