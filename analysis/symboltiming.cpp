#include "symboltiming.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double elementSpread = 0.35;  // intervals within ±35 % of the tenth percentile form the element
constexpr double searchSpan = 0.25;     // periods searched: the element ± 25 % in steps of 0.5 %
constexpr int searchSteps = 100;
constexpr double firstSpan = 32;        // elements of transitions the search looks at
constexpr double agreement = 0.7;       // the transitions' phases on the grid: |mean of e^(iφ)|

// fmod(t, period) for t ≥ 0 and period > 0, without fmod's long division: t less a whole number
// of periods is exact once the number is right, as it is unless t / period rounds across one.
double remainderOf(double t, double period)
{
    const double r = std::fma(-std::floor(t / period), period, t);
    return r < 0 ? r + period : r >= period ? r - period : r;
}

// How well the crossings fall on a grid of this period: 1 when on it exactly, about 0 at random.
double coherence(const std::vector<double> &crossings, double period)
{
    std::complex<double> sum = 0;
    for (double t : crossings) {
        const double phase = 2 * pi * remainderOf(t, period) / period;
        sum += std::complex<double>(std::cos(phase), std::sin(phase));
    }
    return std::abs(sum) / double(crossings.size());
}

// The period within [low, high] (in steps + 1 candidates) on whose grid the crossings fall best.
double bestPeriod(const std::vector<double> &crossings, double low, double high, int steps, double &best)
{
    double period = low;
    for (int step = 0; step <= steps; ++step) {
        const double candidate = low + (high - low) * step / steps;
        const double c = coherence(crossings, candidate);
        if (c > best) {
            best = c;
            period = candidate;
        }
    }
    return period;
}

// The least-squares period of the first `count` crossings, each placed on the grid of `period`.
double fittedPeriod(const std::vector<double> &crossings, size_t count, double period)
{
    const double origin = crossings.front();
    double kt = 0, kk = 0, k1 = 0, t1 = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = crossings[i] - origin;
        const double k = std::round(t / period);
        kt += k * t;
        kk += k * k;
        k1 += k;
        t1 += t;
    }
    const double n = double(count);
    const double denominator = n * kk - k1 * k1;
    return denominator > 0 ? (n * kt - k1 * t1) / denominator : period;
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

    // The period near the element on whose grid the first transitions fall best (over a few
    // dozen elements the grid's phase drifts little for a period a step off), then fitted by
    // least squares over ever longer stretches, each fit placing the next stretch's transitions.
    const double origin = crossings.front();
    auto within = [&](double span) {
        size_t count = 0;
        while (count < crossings.size() && crossings[count] - origin <= span)
            ++count;
        return count;
    };
    double span = firstSpan * timing.element;
    const size_t first = std::max(within(span), std::min<size_t>(crossings.size(), 16));
    const std::vector<double> start(crossings.begin(), crossings.begin() + qint64(first));
    double best = 0.0;
    double period = bestPeriod(start, timing.element * (1 - searchSpan), timing.element * (1 + searchSpan), searchSteps, best);
    size_t fitted = first;
    for (;;) {
        period = fittedPeriod(crossings, fitted, period);
        if (fitted == crossings.size())
            break;
        span *= 4;
        fitted = std::max(fitted, within(span));
    }
    if (!(period > 0) || coherence(crossings, period) < agreement)
        return timing;
    timing.symbol = period;
    return timing;
}
