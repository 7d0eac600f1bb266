#include "modulationclass.h"

#include "fftplan.h"
#include "vectorops.h"
#include "symboltiming.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double gappedShare = 0.1;      // ook: share of the burst in gaps of the envelope
constexpr double shortestGap = 1.5;      // of the resolution; shorter dips are a phase turning, not a gap
constexpr double lineShare = 0.5;        // cw, psk: share of the power in one line
constexpr double ownLineRatio = 0.25;    // psk whose envelope dips: the signal's own line share over its square's
constexpr double toneSeparation = 3.0;   // fsk: cluster distance in pooled standard deviations
constexpr double gatedToneSeparation = 5.0;  // the same where the envelope keys too: one tone's noise stays below
constexpr double hysteresisShare = 0.15; // of the distance between the two levels

struct Clusters
{
    double low = 0, high = 0, split = 0, spread = 0;
    double lowShare = 0;
};

// Two clusters of values by alternating means (1-D k-means from the quartiles).
Clusters twoClusters(const std::vector<float> &v)
{
    Clusters c;
    std::vector<float> sorted = v;
    // The upper quartile lies above the lower one, among the values the first selection left there.
    const auto lower = sorted.begin() + qint64(sorted.size() / 4);
    const auto upper = sorted.begin() + qint64(sorted.size() * 3 / 4);
    std::nth_element(sorted.begin(), lower, sorted.end());
    c.low = *lower;
    std::nth_element(upper == lower ? lower : lower + 1, upper, sorted.end());
    c.high = *upper;
    for (int pass = 0; pass < 10; ++pass) {
        c.split = 0.5 * (c.low + c.high);
        // Without branches (the sides of noisy values are a coin toss); a side's sum gains exactly
        // what it would with them, in the same order.
        double lowSum = 0, highSum = 0;
        qint64 highCount = 0;
        for (float x : v) {
            const bool high = !(x < c.split);
            lowSum += high ? 0.0 : double(x);
            highSum += high ? double(x) : 0.0;
            highCount += high;
        }
        const qint64 lowCount = qint64(v.size()) - highCount;
        if (lowCount == 0 || highCount == 0)
            break;
        const double low = lowSum / double(lowCount), high = highSum / double(highCount);
        c.lowShare = double(lowCount) / double(v.size());
        if (low == c.low && high == c.high)
            break;
        c.low = low;
        c.high = high;
    }
    c.split = 0.5 * (c.low + c.high);
    double squares = 0;
    for (float x : v) {
        const double d = x - (x < c.split ? c.low : c.high);
        squares += d * d;
    }
    c.spread = std::sqrt(squares / double(v.size()));
    return c;
}

// The share of the power of v within two bins of its strongest line, and that line's frequency
// (cycles per sample), from a transform padded to at least twice its length.
double lineShareOf(const std::vector<Complex32f> &v, ModulationWorkspace &work, double *frequency = nullptr)
{
    qint64 size = 1;
    while (size < 2 * qint64(v.size()))
        size *= 2;
    if (work.capacity < size) {
        work.bins = allocateUnfilledFftBuffer(size);
        work.capacity = size;
    }
    Complex32f *out = work.bins.get();
    std::copy(v.begin(), v.end(), out);
    std::fill(out + v.size(), out + size, Complex32f{0.0f, 0.0f});
    FftPlan::get(int(size), FftDirection::Forward, true, FftPlanning::Estimate)->execute(out, out);
    auto power = [out, size](qint64 k) {
        const Complex32f &x = out[k & (size - 1)];
        return double(x.re) * x.re + double(x.im) * x.im;
    };
    double total = 0, strongest = -1;
    qint64 peak = 0;  // the first of the strongest
    for (qint64 k = 0; k < size; ++k) {
        const double p = power(k);
        total += p;
        if (p > strongest) {
            strongest = p;
            peak = k;
        }
    }
    if (total <= 0)
        return 0.0;
    double line = 0;
    for (qint64 d = -2; d <= 2; ++d)
        line += power(peak + d);
    if (frequency) {
        const qint64 k = peak >= size / 2 ? peak - size : peak;
        *frequency = double(k) / double(size);
    }
    return line / total;
}

std::vector<float> amplitudes(const std::vector<Complex32f> &band)
{
    std::vector<float> a(band.size());
    for (size_t m = 0; m < band.size(); ++m)
        a[m] = std::sqrt(band[m].re * band[m].re + band[m].im * band[m].im);
    return a;
}

// On-off keying: the envelope's two clusters, the lower near the noise, with gaps inside.
bool isOnOff(const std::vector<float> &amplitude, double noisePower, double resolution, ModulationEstimate &estimate,
             std::vector<char> &on)
{
    const Clusters c = twoClusters(amplitude);
    const double noise = std::sqrt(std::max(noisePower, 0.0));
    // The lower cluster must be the noise (within a factor) and well below the upper one.
    if (!(c.high > 2.0 * c.low) || c.low > 2.0 * noise + 0.25 * c.high)
        return false;
    const float threshold = float(0.5 * (c.low + c.high));
    const float hysteresis = float(hysteresisShare * (c.high - c.low));
    // Gaps long enough to be keying, not a dip where the phase turns.
    double gapped = 0;
    qint64 run = 0;
    for (float a : amplitude) {
        if (a < threshold) {
            ++run;
            continue;
        }
        if (double(run) >= shortestGap * resolution)
            gapped += double(run);
        run = 0;
    }
    if (gapped < gappedShare * double(amplitude.size()))
        return false;
    estimate.modulation = Modulation::Ook;
    // On, and a change's time away from every edge of the envelope (its turning frequency aside).
    const qint64 margin = qint64(std::ceil(resolution)) + 1;
    on.assign(amplitude.size(), 0);
    qint64 lastOff = -margin - 1;
    for (size_t m = 0; m < amplitude.size(); ++m) {
        if (amplitude[m] < threshold)
            lastOff = qint64(m);
        on[m] = qint64(m) - lastOff > margin;
    }
    lastOff = qint64(amplitude.size()) + margin + 1;
    for (size_t m = amplitude.size(); m-- > 0;) {
        if (amplitude[m] < threshold)
            lastOff = qint64(m);
        on[m] = on[m] && lastOff - qint64(m) > margin;
    }
    const SymbolTiming timing = symbolTiming(crossingTimes(amplitude, threshold, hysteresis));
    estimate.element = timing.element;
    estimate.symbol = timing.symbol;
    return true;
}

// Phase keying by 0 or π: the sign of the signal on the carrier that its square reveals.
void phaseTiming(const std::vector<Complex32f> &band, double squareLine, ModulationEstimate &estimate)
{
    // The carrier's frequency is half the square's line; its phase half the square's mean phase.
    // The samples turned back by the carrier, the turn kept by a rotation renewed every so often.
    const double step = pi * squareLine;
    std::vector<std::complex<double>> turned(band.size());
    const std::complex<double> rotation = std::polar(1.0, -step);
    std::complex<double> turn = 1.0;
    std::complex<double> sum = 0;
    for (size_t m = 0; m < band.size(); ++m) {
        if (m % 1024 == 0)
            turn = std::polar(1.0, -step * double(m));
        turned[m] = std::complex<double>(band[m].re, band[m].im) * turn;
        sum += turned[m] * turned[m];
        turn *= rotation;
    }
    const std::complex<double> back = std::polar(1.0, -0.5 * std::arg(sum));
    std::vector<float> level(band.size());
    double scale = 0;
    for (size_t m = 0; m < band.size(); ++m) {
        level[m] = float(std::real(turned[m] * back));
        scale += std::abs(level[m]);
    }
    scale /= double(band.size());
    const SymbolTiming timing = symbolTiming(crossingTimes(level, 0.0f, float(hysteresisShare * 2.0 * scale)));
    estimate.element = timing.element;
    estimate.symbol = timing.symbol;
}

// How often the values change from one cluster to the other within a stretch (not across the
// pause between two): two transmitters on two frequencies in one band take turns from pulse to
// pulse, one keyed by frequency changes tone within its pulses.
int tonesChanged(const std::vector<float> &v, const std::vector<int> &stretchOf, const Clusters &c)
{
    const double hysteresis = hysteresisShare * (c.high - c.low);
    int changes = 0, tone = -1;
    for (size_t m = 0; m < v.size(); ++m) {
        if (m > 0 && stretchOf[m] != stretchOf[m - 1])
            tone = -1;
        const int now = v[m] > c.split + hysteresis ? 1 : v[m] < c.split - hysteresis ? 0 : tone;
        changes += tone >= 0 && now != tone;
        tone = now;
    }
    return changes;
}

// Frequency keying: the instantaneous frequency, smoothed over three samples, in two clusters;
// where on is given, over the samples it marks alone (the noise between repeats has no tone).
bool isFrequencyKeyed(const std::vector<Complex32f> &band, ModulationEstimate &estimate,
                      const std::vector<char> *on = nullptr, double separation = toneSeparation)
{
    if (band.size() < 8)
        return false;
    // The phase step from each sample to the next (the kernel gives its negative).
    std::vector<float> steps(band.size());
    vec::phaseStep(band.data(), steps.data(), qint64(band.size()), -1.0f);
    const std::vector<float> step(steps.begin() + 1, steps.end());
    std::vector<float> smooth(step.size());
    for (size_t m = 0; m < step.size(); ++m) {
        const size_t lo = m > 0 ? m - 1 : m;
        const size_t hi = m + 1 < step.size() ? m + 1 : m;
        smooth[m] = (step[lo] + step[m] + step[hi]) / 3.0f;
    }
    // Where on is given: the values whose mean reaches only samples it marks (step[m] runs from
    // sample m to m + 1, its mean from m - 1 to m + 2), each stretch of them numbered from 1.
    std::vector<int> stretchOf;
    int stretches = 0;
    if (on) {
        const auto onAt = [on](size_t m) { return m >= on->size() || (*on)[m]; };
        std::vector<float> kept;
        kept.reserve(smooth.size());
        bool inStretch = false;
        for (size_t m = 0; m < smooth.size(); ++m) {
            const bool keep = onAt(m > 0 ? m - 1 : m) && onAt(m) && onAt(m + 1) && onAt(m + 2);
            if (keep) {
                stretches += !inStretch;
                kept.push_back(smooth[m]);
                stretchOf.push_back(stretches);
            }
            inStretch = keep;
        }
        smooth.swap(kept);
        if (smooth.size() < 8)
            return false;
    }
    const Clusters c = twoClusters(smooth);
    if (c.spread <= 0 || (c.high - c.low) < separation * c.spread || c.lowShare < 0.1 || c.lowShare > 0.9)
        return false;
    if (on && tonesChanged(smooth, stretchOf, c) < 2 * stretches)
        return false;
    estimate.modulation = Modulation::Fsk;
    estimate.centre = 0.5 * (c.low + c.high) / (2 * pi);
    const SymbolTiming timing =
        symbolTiming(crossingTimes(smooth, float(c.split), float(hysteresisShare * (c.high - c.low))));
    estimate.element = timing.element;
    estimate.symbol = timing.symbol;
    return true;
}

// Binary phase keying: the signal squared holds a line of most of its power, the signal itself
// one of less than ownLineRatio of that share.
bool isPhaseKeyed(const std::vector<Complex32f> &band, ModulationWorkspace &work, ModulationEstimate &estimate)
{
    std::vector<Complex32f> squared = band;
    for (Complex32f &z : squared)
        z = Complex32f{z.re * z.re - z.im * z.im, 2 * z.re * z.im};
    double squareLine = 0;
    const double squareShare = lineShareOf(squared, work, &squareLine);
    if (squareShare < lineShare || lineShareOf(band, work) >= ownLineRatio * squareShare)
        return false;
    estimate.modulation = Modulation::Psk;
    phaseTiming(band, squareLine, estimate);
    return true;
}

} // namespace

ModulationEstimate estimateModulation(const std::vector<Complex32f> &band, double noisePower, double resolution)
{
    ModulationWorkspace work;
    return estimateModulation(band, noisePower, resolution, work);
}

ModulationEstimate estimateModulation(const std::vector<Complex32f> &band, double noisePower, double resolution,
                                      ModulationWorkspace &work)
{
    ModulationEstimate estimate;
    if (band.size() < 8)
        return estimate;
    std::vector<char> on;
    if (isOnOff(amplitudes(band), noisePower, resolution, estimate, on)) {
        // Two tones paused between repeats leave gaps too: keyed by frequency where it is on.
        ModulationEstimate keyed;
        if (isFrequencyKeyed(band, keyed, &on, gatedToneSeparation))
            return keyed;
        // Phase keying paused between repeats, or dipping at each reversal through a narrow band,
        // gaps its envelope too; its square then gathers in one line that the signal's own
        // spectrum lacks (on-off keying's square keeps its envelope, its line as strong).
        if (isPhaseKeyed(band, work, keyed))
            return keyed;
        return estimate;
    }
    if (lineShareOf(band, work) >= lineShare) {
        estimate.modulation = Modulation::Cw;
        return estimate;
    }
    std::vector<Complex32f> squared = band;
    for (Complex32f &z : squared)
        z = Complex32f{z.re * z.re - z.im * z.im, 2 * z.re * z.im};
    double squareLine = 0;
    if (lineShareOf(squared, work, &squareLine) >= lineShare) {
        estimate.modulation = Modulation::Psk;
        phaseTiming(band, squareLine, estimate);
        return estimate;
    }
    isFrequencyKeyed(band, estimate);
    return estimate;
}
