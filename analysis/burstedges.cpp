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
    const int need = int(std::min<qint64>(sustained, coreEnd - coreBegin));

    auto above = [&](qint64 m) { return amplitude[size_t(m)] >= middle; };
    if (findStart) {
        qint64 run = 0;
        for (qint64 m = 0; m < n; ++m) {
            run = above(m) ? run + 1 : 0;
            if (run < need)
                continue;
            const qint64 first = m - run + 1;
            if (first == 0) {
                edges.start = 0.0;
            } else {
                const double a = amplitude[size_t(first - 1)];
                const double b = amplitude[size_t(first)];
                edges.start = double(first - 1) + (middle - a) / (b - a);
            }
            break;
        }
    } else {
        edges.start = 0.0;
    }
    if (findEnd) {
        qint64 run = 0;
        for (qint64 m = n - 1; m >= 0; --m) {
            run = above(m) ? run + 1 : 0;
            if (run < need)
                continue;
            const qint64 last = m + run - 1;
            if (last == n - 1) {
                edges.end = double(n);
            } else {
                const double a = amplitude[size_t(last)];
                const double b = amplitude[size_t(last + 1)];
                edges.end = double(last) + (a - middle) / (a - b);
            }
            break;
        }
    } else {
        edges.end = double(n);
    }
    return edges;
}
