#include "burstedges.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int sustained = 3;  // band samples above the midpoint that make an edge

// The mean power of the upper of two clusters of amplitudes: the burst's level while it is on,
// whether it is on all the time or keyed on and off.
double onPower(std::vector<double> amplitudes)
{
    const auto [lo, hi] = std::minmax_element(amplitudes.begin(), amplitudes.end());
    double split = 0.5 * (*lo + *hi);
    double power = (*hi) * (*hi);
    for (int pass = 0; pass < 8; ++pass) {
        double lowSum = 0, highSum = 0, highPower = 0;
        qint64 lowCount = 0, highCount = 0;
        for (double a : amplitudes) {
            if (a >= split) {
                highSum += a;
                highPower += a * a;
                ++highCount;
            } else {
                lowSum += a;
                ++lowCount;
            }
        }
        if (highCount == 0)
            break;
        power = highPower / double(highCount);
        if (lowCount == 0)
            break;
        split = 0.5 * (lowSum / double(lowCount) + highSum / double(highCount));
    }
    return power;
}

} // namespace

BurstEdges findBurstEdges(const std::vector<Complex32f> &band, double noisePower, qint64 coreBegin, qint64 coreEnd,
                          bool findStart, bool findEnd)
{
    BurstEdges edges;
    const qint64 n = qint64(band.size());
    coreBegin = std::clamp<qint64>(coreBegin, 0, n);
    coreEnd = std::clamp<qint64>(coreEnd, coreBegin, n);
    if (coreEnd <= coreBegin)
        return edges;
    std::vector<double> amplitude(static_cast<size_t>(n));
    for (qint64 m = 0; m < n; ++m)
        amplitude[size_t(m)] = std::hypot(double(band[size_t(m)].re), double(band[size_t(m)].im));

    // Half the burst's amplitude, with the noise's power added as it adds to the envelope's.
    const double noise = std::max(noisePower, 0.0);
    const double on = onPower(std::vector<double>(amplitude.begin() + coreBegin, amplitude.begin() + coreEnd));
    if (!(on > noise))
        return edges;
    const double middle = std::sqrt(0.25 * (on - noise) + noise);
    // A stretch above the middle is the burst's when it also reaches most of the burst's level:
    // noise that crosses the middle for a few samples seldom climbs that far.
    const double reach = std::sqrt(0.5 * (on - noise) + noise);
    const int need = int(std::min<qint64>(sustained, coreEnd - coreBegin));

    qint64 first = -1, last = -1;  // the first and last samples of the burst's own stretches
    for (qint64 m = 0; m < n;) {
        if (amplitude[size_t(m)] < middle) {
            ++m;
            continue;
        }
        const qint64 begin = m;
        double peak = 0.0;
        for (; m < n && amplitude[size_t(m)] >= middle; ++m)
            peak = std::max(peak, amplitude[size_t(m)]);
        if (m - begin < need || peak < reach)
            continue;
        if (first < 0)
            first = begin;
        last = m - 1;
    }
    if (first < 0)
        return edges;
    // The crossings, between the samples either side of the middle.
    if (!findStart || first == 0) {
        edges.start = 0.0;
    } else {
        const double a = amplitude[size_t(first - 1)];
        const double b = amplitude[size_t(first)];
        edges.start = double(first - 1) + (middle - a) / (b - a);
    }
    if (!findEnd || last == n - 1) {
        edges.end = double(n);
    } else {
        const double a = amplitude[size_t(last)];
        const double b = amplitude[size_t(last + 1)];
        edges.end = double(last) + (a - middle) / (a - b);
    }
    return edges;
}
