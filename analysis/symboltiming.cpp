#include "symboltiming.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double elementSpread = 0.35;  // intervals within ±35 % of the tenth percentile form the element
constexpr double searchSpan = 0.25;     // periods searched: the element ± 25 %
constexpr int searchSteps = 200;
constexpr double agreement = 0.7;       // the transitions' phases on the grid: |mean of e^(iφ)|

// How well the crossings fall on a grid of this period: 1 when on it exactly, about 0 at random.
double coherence(const std::vector<double> &crossings, double period)
{
    std::complex<double> sum = 0;
    for (double t : crossings)
        sum += std::polar(1.0, 2 * pi * t / period);
    return std::abs(sum) / double(crossings.size());
}

} // namespace

std::vector<double> crossingTimes(const std::vector<float> &v, float threshold, float hysteresis)
{
    std::vector<double> times;
    const qint64 n = qint64(v.size());
    if (n < 2)
        return times;
    bool high = v[0] >= threshold;
    for (qint64 m = 1; m < n; ++m) {
        const bool switched = high ? v[size_t(m)] < threshold - hysteresis : v[size_t(m)] > threshold + hysteresis;
        if (!switched)
            continue;
        // The crossing of the threshold itself: between the last sample on the old side and the next.
        qint64 k = m;
        while (k > 1 && (high ? v[size_t(k - 1)] < threshold : v[size_t(k - 1)] >= threshold))
            --k;
        const double a = v[size_t(k - 1)];
        const double b = v[size_t(k)];
        times.push_back(double(k - 1) + (b != a ? (double(threshold) - a) / (b - a) : 0.5));
        high = !high;
    }
    return times;
}

SymbolTiming symbolTiming(const std::vector<double> &crossings)
{
    SymbolTiming timing;
    std::vector<double> intervals;
    for (size_t i = 1; i < crossings.size(); ++i) {
        if (crossings[i] > crossings[i - 1])
            intervals.push_back(crossings[i] - crossings[i - 1]);
    }
    if (intervals.empty())
        return timing;
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const double tenth = sorted[size_t(0.1 * double(sorted.size() - 1))];
    double sum = 0.0;
    int count = 0;
    for (double r : sorted) {
        if (std::abs(r - tenth) <= elementSpread * tenth) {
            sum += r;
            ++count;
        }
    }
    timing.element = sum / count;
    if (intervals.size() < 2)
        return timing;

    // The period near the element that the transitions agree with best.
    double best = 0.0, period = timing.element;
    for (int step = -searchSteps; step <= searchSteps; ++step) {
        const double candidate = timing.element * (1.0 + searchSpan * step / searchSteps);
        const double c = coherence(crossings, candidate);
        if (c > best) {
            best = c;
            period = candidate;
        }
    }
    if (best < agreement)
        return timing;
    // Each transition's place on the grid, and the period that fits those places best.
    const double origin = crossings.front();
    double kt = 0, kk = 0, k1 = 0, t1 = 0;
    const double n = double(crossings.size());
    for (double t : crossings) {
        const double k = std::round((t - origin) / period);
        kt += k * t;
        kk += k * k;
        k1 += k;
        t1 += t;
    }
    const double denominator = n * kk - k1 * k1;
    if (denominator > 0)
        timing.symbol = (n * kt - k1 * t1) / denominator;
    return timing;
}
