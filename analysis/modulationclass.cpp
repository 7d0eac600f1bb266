#include "modulationclass.h"

#include "fftplan.h"
#include "floatselection.h"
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

// Two clusters of values by alternating means (1-D k-means from the quartiles); selection is
// room for the quartiles' selection.
Clusters twoClusters(const std::vector<float> &v, std::vector<quint32> &selection)
{
    Clusters c;
    float lower = 0, upper = 0;
    floatsOfRanks(v.data(), v.size(), v.size() / 4, v.size() * 3 / 4, lower, upper, selection);
    c.low = lower;
    c.high = upper;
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

// The share of the power of count values within two bins of their strongest line, and that line's
// frequency (cycles per sample), from a transform padded to at least twice their length; fill
// writes the values into the transform's buffer.
template <typename Fill>
double lineShareOf(qint64 count, Fill fill, ModulationWorkspace &work, double *frequency = nullptr)
{
    qint64 size = 1;
    while (size < 2 * count)
        size *= 2;
    if (work.capacity < size) {
        work.bins = allocateUnfilledFftBuffer(size);
        work.capacity = size;
    }
    Complex32f *out = work.bins.get();
    fill(out);
    std::fill(out + count, out + size, Complex32f{0.0f, 0.0f});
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

void amplitudes(const Complex32f *band, qint64 count, std::vector<float> &a)
{
    a.resize(size_t(count));
    for (size_t m = 0; m < size_t(count); ++m)
        a[m] = std::sqrt(band[m].re * band[m].re + band[m].im * band[m].im);
}

// On-off keying: the envelope's two clusters, the lower near the noise, with gaps inside.
bool isOnOff(const std::vector<float> &amplitude, double noisePower, double resolution, ModulationEstimate &estimate,
             std::vector<char> &on, std::vector<quint32> &selection)
{
    const Clusters c = twoClusters(amplitude, selection);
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
void phaseTiming(const Complex32f *band, size_t count, double squareLine, ModulationEstimate &estimate)
{
    // The carrier's frequency is half the square's line; its phase half the square's mean phase.
    // The samples turned back by the carrier, the turn kept by a rotation renewed every so often.
    const double step = pi * squareLine;
    std::vector<std::complex<double>> turned(count);
    const std::complex<double> rotation = std::polar(1.0, -step);
    std::complex<double> turn = 1.0;
    std::complex<double> sum = 0;
    for (size_t m = 0; m < count; ++m) {
        if (m % 1024 == 0)
            turn = std::polar(1.0, -step * double(m));
        turned[m] = std::complex<double>(band[m].re, band[m].im) * turn;
        sum += turned[m] * turned[m];
        turn *= rotation;
    }
    const std::complex<double> back = std::polar(1.0, -0.5 * std::arg(sum));
    std::vector<float> level(count);
    double scale = 0;
    for (size_t m = 0; m < count; ++m) {
        level[m] = float(std::real(turned[m] * back));
        scale += std::abs(level[m]);
    }
    scale /= double(count);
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
bool isFrequencyKeyed(const Complex32f *band, size_t count, ModulationEstimate &estimate, ModulationWorkspace &work,
                      const std::vector<char> *on = nullptr, double separation = toneSeparation)
{
    if (count < 8)
        return false;
    // The phase step from each sample to the next (the kernel gives its negative); step[m] runs
    // from sample m to m + 1.
    std::vector<float> &steps = work.steps;
    steps.resize(count);
    vec::phaseStep(band, steps.data(), qint64(count), -1.0f);
    const float *step = steps.data() + 1;
    const size_t stepCount = count - 1;
    std::vector<float> &smooth = work.values;
    smooth.resize(stepCount);
    for (size_t m = 0; m < stepCount; ++m) {
        const size_t lo = m > 0 ? m - 1 : m;
        const size_t hi = m + 1 < stepCount ? m + 1 : m;
        smooth[m] = (step[lo] + step[m] + step[hi]) / 3.0f;
    }
    // Where on is given: the values whose mean reaches only samples it marks (its mean runs from
    // m - 1 to m + 2), each stretch of them numbered from 1, kept in place.
    std::vector<int> &stretchOf = work.stretchOf;
    stretchOf.clear();
    int stretches = 0;
    if (on) {
        const auto onAt = [on](size_t m) { return m >= on->size() || (*on)[m]; };
        size_t kept = 0;
        bool inStretch = false;
        for (size_t m = 0; m < smooth.size(); ++m) {
            const bool keep = onAt(m > 0 ? m - 1 : m) && onAt(m) && onAt(m + 1) && onAt(m + 2);
            if (keep) {
                stretches += !inStretch;
                smooth[kept++] = smooth[m];
                stretchOf.push_back(stretches);
            }
            inStretch = keep;
        }
        smooth.resize(kept);
        if (smooth.size() < 8)
            return false;
    }
    const Clusters c = twoClusters(smooth, work.selection);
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
bool isPhaseKeyed(const Complex32f *band, qint64 count, ModulationWorkspace &work, ModulationEstimate &estimate)
{
    const auto squared = [&](Complex32f *out) {
        for (qint64 m = 0; m < count; ++m) {
            const Complex32f &z = band[m];
            out[m] = Complex32f{z.re * z.re - z.im * z.im, 2 * z.re * z.im};
        }
    };
    double squareLine = 0;
    const double squareShare = lineShareOf(count, squared, work, &squareLine);
    if (squareShare < lineShare
        || lineShareOf(count, [&](Complex32f *out) { std::copy(band, band + count, out); }, work) >= ownLineRatio * squareShare)
        return false;
    estimate.modulation = Modulation::Psk;
    phaseTiming(band, size_t(count), squareLine, estimate);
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
    return estimateModulation(band.data(), qint64(band.size()), noisePower, resolution, work);
}

ModulationEstimate estimateModulation(const Complex32f *band, qint64 count, double noisePower, double resolution,
                                      ModulationWorkspace &work)
{
    ModulationEstimate estimate;
    if (count < 8)
        return estimate;
    amplitudes(band, count, work.amplitude);
    if (isOnOff(work.amplitude, noisePower, resolution, estimate, work.on, work.selection)) {
        // Two tones paused between repeats leave gaps too: keyed by frequency where it is on.
        ModulationEstimate keyed;
        if (isFrequencyKeyed(band, size_t(count), keyed, work, &work.on, gatedToneSeparation))
            return keyed;
        // Phase keying paused between repeats, or dipping at each reversal through a narrow band,
        // gaps its envelope too; its square then gathers in one line that the signal's own
        // spectrum lacks (on-off keying's square keeps its envelope, its line as strong).
        if (isPhaseKeyed(band, count, work, keyed))
            return keyed;
        return estimate;
    }
    if (lineShareOf(count, [&](Complex32f *out) { std::copy(band, band + count, out); }, work) >= lineShare) {
        estimate.modulation = Modulation::Cw;
        return estimate;
    }
    const auto squared = [&](Complex32f *out) {
        for (qint64 m = 0; m < count; ++m) {
            const Complex32f &z = band[m];
            out[m] = Complex32f{z.re * z.re - z.im * z.im, 2 * z.re * z.im};
        }
    };
    double squareLine = 0;
    if (lineShareOf(count, squared, work, &squareLine) >= lineShare) {
        estimate.modulation = Modulation::Psk;
        phaseTiming(band, size_t(count), squareLine, estimate);
        return estimate;
    }
    isFrequencyKeyed(band, size_t(count), estimate, work);
    return estimate;
}
