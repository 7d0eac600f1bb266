#include "burstedges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int sustained = 3;         // band samples above the midpoint that make an edge
constexpr double typicalShare = 0.3;  // of the burst's median stretch, that an edge's stretch must last

// The mean power of the upper of two clusters of amplitudes: the burst's level while it is on,
// whether it is on all the time or keyed on and off.
double onPower(const double *begin, const double *end)
{
    const auto [lo, hi] = std::minmax_element(begin, end);
    double split = 0.5 * (*lo + *hi);
    double power = (*hi) * (*hi);
    for (int pass = 0; pass < 8; ++pass) {
        // Without branches (noise's samples fall either side at random); each sum gains exactly
        // what it would with them, in the same order.
        double lowSum = 0, highSum = 0, highPower = 0;
        qint64 highCount = 0;
        for (const double *p = begin; p != end; ++p) {
            const double a = *p;
            const bool high = a >= split;
            highSum += high ? a : 0.0;
            highPower += high ? a * a : 0.0;
            lowSum += high ? 0.0 : a;
            highCount += high;
        }
        const qint64 lowCount = qint64(end - begin) - highCount;
        if (highCount == 0)
            break;
        power = highPower / double(highCount);
        if (lowCount == 0)
            break;
        const double next = 0.5 * (lowSum / double(lowCount) + highSum / double(highCount));
        if (next == split)
            break;
        split = next;
    }
    return power;
}

void amplitudesOf(const std::vector<Complex32f> &band, std::vector<double> &amplitude)
{
    amplitude.resize(band.size());
    for (size_t m = 0; m < band.size(); ++m)
        amplitude[m] = std::sqrt(double(band[m].re) * band[m].re + double(band[m].im) * band[m].im);
}

// Half the burst's amplitude with the noise's power added as noise adds it to the envelope; 0
// when the burst does not stand above the noise.
double middleOf(const std::vector<double> &amplitude, double noisePower, qint64 coreBegin, qint64 coreEnd)
{
    const double noise = std::max(noisePower, 0.0);
    const double on = onPower(amplitude.data() + coreBegin, amplitude.data() + coreEnd);
    return on > noise ? std::sqrt(0.25 * (on - noise) + noise) : 0.0;
}

// The same middle from the burst's level over its first and last stretch, where the narrower
// band found it on: the upper cluster of a wide band's amplitudes, where a weak burst's noise
// spreads its own amplitudes over both clusters, lies above it.
double middleOfStretches(const std::vector<double> &amplitude, double noisePower, const BurstEdges &rough)
{
    const qint64 n = qint64(amplitude.size());
    double sum = 0;
    qint64 count = 0;
    auto add = [&](double from, double to) {
        for (qint64 m = std::max<qint64>(0, qint64(std::ceil(from))); m < std::min<qint64>(n, qint64(std::ceil(to))); ++m, ++count)
            sum += amplitude[size_t(m)] * amplitude[size_t(m)];
    };
    add(rough.start, rough.firstOnEnd);
    if (rough.lastOnBegin >= rough.firstOnEnd)
        add(rough.lastOnBegin, rough.end);
    const double noise = std::max(noisePower, 0.0);
    const double on = count > 0 ? sum / double(count) : 0.0;
    return on > noise ? std::sqrt(0.25 * (on - noise) + noise) : 0.0;
}

} // namespace

BurstEdges sharpenBurstEdges(const std::vector<Complex32f> &band, double noisePower, qint64 coreBegin, qint64 coreEnd,
                             const BurstEdges &rough, double radius)
{
    BurstEdgesWorkspace work;
    return sharpenBurstEdges(band, noisePower, coreBegin, coreEnd, rough, radius, work);
}

BurstEdges sharpenBurstEdges(const std::vector<Complex32f> &band, double noisePower, qint64 coreBegin, qint64 coreEnd,
                             const BurstEdges &rough, double radius, BurstEdgesWorkspace &work)
{
    BurstEdges edges = rough;
    const qint64 n = qint64(band.size());
    coreBegin = std::clamp<qint64>(coreBegin, 0, n);
    coreEnd = std::clamp<qint64>(coreEnd, coreBegin, n);
    if (coreEnd <= coreBegin || !rough.found())
        return edges;
    std::vector<double> &amplitude = work.amplitude;
    amplitudesOf(band, amplitude);
    const double middle = rough.firstOnEnd == rough.firstOnEnd && rough.lastOnBegin == rough.lastOnBegin
                              ? middleOfStretches(amplitude, noisePower, rough)
                              : middleOf(amplitude, noisePower, coreBegin, coreEnd);
    if (!(middle > 0))
        return edges;
    // Where the burst begins or ends between samples m - 1 and m: at the crossing of the middle
    // when there is one between them, else halfway.
    auto between = [&](qint64 m) {
        const double a = amplitude[size_t(m - 1)], b = amplitude[size_t(m)];
        const bool crosses = (a < middle) != (b < middle);
        return crosses ? double(m - 1) + (middle - a) / (b - a) : double(m) - 0.5;
    };
    // The start: the first sample m in [from, to] that maximises Σ (amplitude - middle) over
    // [m, reach); the end: the m in [from, to] that maximises it over [reach, m).
    auto stepStart = [&](qint64 from, qint64 to, qint64 reach, double &edge) {
        if (from > to)
            return false;
        double sum = 0, best = -std::numeric_limits<double>::infinity(), at = -1;
        for (qint64 m = reach - 1; m >= from; --m) {
            sum += amplitude[size_t(m)] - middle;
            if (m <= to && sum >= best) {
                best = sum;
                at = double(m);
            }
        }
        if (at < 0)
            return false;
        edge = between(qint64(at));
        return true;
    };
    auto stepEnd = [&](qint64 from, qint64 to, qint64 reach, double &edge) {
        if (from > to)
            return false;
        double sum = 0, best = -std::numeric_limits<double>::infinity(), at = -1;
        for (qint64 m = reach + 1; m <= to; ++m) {
            sum += amplitude[size_t(m - 1)] - middle;
            if (m >= from && sum > best) {
                best = sum;
                at = double(m);
            }
        }
        if (at < 0)
            return false;
        edge = between(qint64(at));
        return true;
    };
    double t;
    if (rough.start > 0) {
        const qint64 reach = std::clamp<qint64>(qint64(std::ceil(rough.firstOnEnd == rough.firstOnEnd ? rough.firstOnEnd : rough.start + radius)), 1, n);
        const qint64 from = std::max<qint64>(1, qint64(std::floor(rough.start - radius)));
        const qint64 to = std::min<qint64>({n - 1, qint64(std::ceil(rough.start + radius)), reach - 1});
        if (stepStart(from, to, reach, t))
            edges.start = t;
    }
    if (rough.end < double(n)) {
        const qint64 reach = std::clamp<qint64>(qint64(std::floor(rough.lastOnBegin == rough.lastOnBegin ? rough.lastOnBegin : rough.end - radius)), 0, n - 1);
        const qint64 from = std::max<qint64>(reach + 1, qint64(std::floor(rough.end - radius)));
        const qint64 to = std::min<qint64>(n - 1, qint64(std::ceil(rough.end + radius)));
        if (stepEnd(from, to, reach, t))
            edges.end = t;
    }
    if (!(edges.end > edges.start))
        return rough;
    return edges;
}

BurstEdges findBurstEdges(const std::vector<Complex32f> &band, double noisePower, qint64 coreBegin, qint64 coreEnd,
                          bool findStart, bool findEnd)
{
    BurstEdgesWorkspace work;
    return findBurstEdges(band, noisePower, coreBegin, coreEnd, findStart, findEnd, work);
}

BurstEdges findBurstEdges(const std::vector<Complex32f> &band, double noisePower, qint64 coreBegin, qint64 coreEnd,
                          bool findStart, bool findEnd, BurstEdgesWorkspace &work)
{
    BurstEdges edges;
    const qint64 n = qint64(band.size());
    coreBegin = std::clamp<qint64>(coreBegin, 0, n);
    coreEnd = std::clamp<qint64>(coreEnd, coreBegin, n);
    if (coreEnd <= coreBegin)
        return edges;
    std::vector<double> &amplitude = work.amplitude;
    amplitudesOf(band, amplitude);

    // Half the burst's amplitude, with the noise's power added as it adds to the envelope's.
    const double noise = std::max(noisePower, 0.0);
    const double on = onPower(amplitude.data() + coreBegin, amplitude.data() + coreEnd);
    if (!(on > noise))
        return edges;
    const double middle = std::sqrt(0.25 * (on - noise) + noise);
    // A stretch above the middle is the burst's when it also reaches most of the burst's level:
    // noise that crosses the middle for a few samples seldom climbs that far.
    const double reach = std::sqrt(0.5 * (on - noise) + noise);
    const int need = int(std::min<qint64>(sustained, coreEnd - coreBegin));

    struct Stretch
    {
        qint64 begin, end;
    };
    std::vector<Stretch> stretches;
    for (qint64 m = 0; m < n;) {
        if (amplitude[size_t(m)] < middle) {
            ++m;
            continue;
        }
        const qint64 begin = m;
        double peak = 0.0;
        for (; m < n && amplitude[size_t(m)] >= middle; ++m)
            peak = std::max(peak, amplitude[size_t(m)]);
        if (m - begin >= need && peak >= reach)
            stretches.push_back(Stretch{begin, m});
    }
    // The burst's own stretches last a fair part of its typical one (its pulses, or the whole of
    // an unkeyed burst); noise that climbs as high does so only briefly.
    std::vector<qint64> lengths;
    for (const Stretch &s : stretches) {
        if (s.end > coreBegin && s.begin < coreEnd)
            lengths.push_back(s.end - s.begin);
    }
    qint64 shortest = need;
    if (!lengths.empty()) {
        auto middleLength = lengths.begin() + qint64(lengths.size() / 2);
        std::nth_element(lengths.begin(), middleLength, lengths.end());
        shortest = std::max<qint64>(need, qint64(typicalShare * double(*middleLength)));
    }
    qint64 first = -1, last = -1;  // the first and last samples of the burst's own stretches
    for (const Stretch &s : stretches) {
        if (s.end - s.begin < shortest)
            continue;
        if (first < 0) {
            first = s.begin;
            edges.firstOnEnd = double(s.end);
        }
        last = s.end - 1;
        edges.lastOnBegin = double(s.begin);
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
