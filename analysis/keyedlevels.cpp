#include "keyedlevels.h"

#include "carrieredges.h"
#include "fftplan.h"
#include "twolevels.h"
#include "floatselection.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double minimumContrast = 2.0;   // on level over off level, in amplitude, for keying to count
constexpr double minimumSeparation = 3.0; // two frequencies or phases this many spreads apart
constexpr float hysteresis = 0.1f;        // of the distance between the levels
constexpr double extremeShare = 0.05;    // fsk: of the values beyond each tone's extreme
constexpr qint64 glitch = 3;              // fsk: samples; shorter runs are noise when the tones' plateaus are sought
constexpr size_t reversalDips = 4;        // a pause in phase keying: this many median dips long at least
constexpr double Pi = 3.14159265358979323846;

// Where a carrier is present: the envelope above a third of its on level (or, when the pauses are
// too small a share of the burst for two levels to show them, a third of the upper level), except
// in stretches below it too short to be a pause: a dip of noise, or with reversals (phase keying)
// the dip at each, so there a pause is also several times the median stretch.
std::vector<char> carrierMask(const std::vector<float> &e, int smoothing, bool reversals = false)
{
    const TwoLevels levels = twoLevels(e);
    std::vector<char> mask(e.size(), 1);
    if (!levels.found)
        return mask;
    const bool keyed = levels.high >= minimumContrast * std::max(levels.low, 1e-30);
    const float floor = float(keyed ? levels.low + 0.33 * (levels.high - levels.low) : 0.33 * levels.high);
    // The stretches below the floor, those touching the ends (the silence around the burst) aside.
    std::vector<std::pair<size_t, size_t>> below;
    for (size_t k = 0; k < e.size();) {
        size_t end = k;
        while (end < e.size() && e[end] <= floor)
            ++end;
        if (k == 0 || end == e.size())
            std::fill(mask.begin() + qint64(k), mask.begin() + qint64(end), 0);
        else if (end > k)
            below.emplace_back(k, end);
        k = end + 1;
    }
    // Noise lifts the envelope above the floor for a moment within a dip or a pause: the pieces
    // are one stretch.
    const size_t bridge = size_t(std::max(8, 2 * smoothing));
    std::vector<std::pair<size_t, size_t>> joined;
    for (const auto &stretch : below) {
        if (!joined.empty() && stretch.first - joined.back().second < bridge)
            joined.back().second = stretch.second;
        else
            joined.push_back(stretch);
    }
    below.swap(joined);
    size_t shortestPause = size_t(std::max(16, 8 * smoothing));
    if (reversals) {
        // Among the stretches long enough to be a pause at all (noise's brief dips below the
        // floor would make the median a few samples long); fewer than four are pauses, not a
        // dip at every reversal.
        std::vector<size_t> lengths;
        for (const auto &stretch : below)
            if (stretch.second - stretch.first >= shortestPause)
                lengths.push_back(stretch.second - stretch.first);
        if (lengths.size() >= 4) {
            std::nth_element(lengths.begin(), lengths.begin() + qint64(lengths.size() / 2), lengths.end());
            shortestPause = std::max(shortestPause, reversalDips * lengths[lengths.size() / 2]);
        }
    }
    for (const auto &stretch : below)
        if (stretch.second - stretch.first >= shortestPause)
            std::fill(mask.begin() + qint64(stretch.first), mask.begin() + qint64(stretch.second), 0);
    return mask;
}

// Each value's distance from the middle of an on and an off level, in their distance apart, each
// level following the values above or below the middle by step of the way. The following is
// sample by sample; the divisions are left to a second pass over a block, where they overlap.
std::vector<float> followedDistances(const std::vector<float> &e, double on, double off, double step)
{
    constexpr size_t block = 256;
    double middles[block], distances[block];
    std::vector<float> u(e.size());
    for (size_t from = 0; from < e.size(); from += block) {
        const size_t count = std::min(block, e.size() - from);
        for (size_t j = 0; j < count; ++j) {
            const double value = e[from + j], middle = 0.5 * (on + off);
            if (value > middle)
                on += step * (value - on);
            else
                off += step * (value - off);
            middles[j] = middle;
            distances[j] = std::max(on - off, 1e-30);
        }
        for (size_t j = 0; j < count; ++j)
            u[from + j] = float((e[from + j] - middles[j]) / distances[j]);
    }
    return u;
}

std::vector<float> masked(const std::vector<float> &v, const std::vector<char> &mask)
{
    // Every value written, the next one over it unless it is kept: no branch to mispredict.
    std::vector<float> kept(v.size());
    size_t count = 0;
    for (size_t k = 0; k < v.size(); ++k) {
        kept[count] = v[k];
        count += mask[k] != 0;
    }
    kept.resize(count);
    return kept;
}

KeyedLevels keyed(std::vector<LevelRun> runs, qint64 smoothing, const TwoLevels &levelsApart)
{
    KeyedLevels levels;
    levels.runs = mergeShortRuns(runs, std::max<qint64>(1, smoothing / 2));
    levels.first = trimRuns(levels.runs, LevelRun::NoCarrier);
    levels.low = levelsApart.low;
    levels.high = levelsApart.high;
    return levels;
}

std::vector<float> centred(const std::vector<float> &f, double middle, double distance)
{
    std::vector<float> u(f.size());
    for (size_t k = 0; k < f.size(); ++k)
        u[k] = float((f[k] - middle) / distance);
    return u;
}

// Each tone as it holds through runs of at least one and a half median runs (the inner half of
// each, past the turn from the other tone; glitches of noise merged away first): the median of
// its values there; none found when either tone has no such run.
struct Plateaus
{
    double low = 0.0, high = 0.0;
    bool found = false;
};

Plateaus plateausOf(const std::vector<float> &f, const std::vector<LevelRun> &sliced)
{
    const std::vector<LevelRun> runs = mergeShortRuns(sliced, glitch);
    std::vector<qint64> lengths;
    for (const LevelRun &run : runs)
        if (run.level >= 0)
            lengths.push_back(run.samples);
    if (lengths.size() < 4)
        return Plateaus();
    std::nth_element(lengths.begin(), lengths.begin() + qint64(lengths.size() / 2), lengths.end());
    const qint64 longRun = 3 * lengths[lengths.size() / 2] / 2;
    std::vector<float> plateau[2];
    qint64 start = 0;
    for (const LevelRun &run : runs) {
        if (run.level >= 0 && run.samples >= longRun)
            for (qint64 k = start + run.samples / 4; k < start + run.samples - run.samples / 4; ++k)
                plateau[run.level].push_back(f[size_t(k)]);
        start += run.samples;
    }
    if (plateau[0].size() < 8 || plateau[1].size() < 8)
        return Plateaus();
    const auto median = [](std::vector<float> &v) { return double(valueAtRank(v, v.size() / 2)); };
    return Plateaus{median(plateau[0]), median(plateau[1]), true};
}

// Twice the carrier's frequency (radians per sample): squaring takes away a phase of 0 or π and
// leaves a line there, the strongest of the squared samples where the carrier is present (a
// transform padded to at least twice their length). The mean turn from one squared sample to the
// next would do, were it not that a neighbour's leakage through the band filter biases it by
// more than a slow symbol's phase allows.
double squaredLine(const std::vector<std::complex<double>> &x, const std::vector<char> &mask)
{
    qint64 size = 1;
    while (size < 2 * qint64(x.size()))
        size *= 2;
    // Each input written once (zero where no carrier and past the samples); the output is all the
    // transform's.
    FftBuffer in = allocateUnfilledFftBuffer(size);
    FftBuffer out = allocateUnfilledFftBuffer(size);
    for (size_t k = 0; k < x.size(); ++k) {
        const std::complex<double> z = mask[k] ? x[k] * x[k] : 0.0;
        in[qint64(k)] = Complex32f{float(z.real()), float(z.imag())};
    }
    std::fill(in.get() + x.size(), in.get() + size, Complex32f{0.0f, 0.0f});
    FftPlan::get(int(size), FftDirection::Forward, false, FftPlanning::Estimate)->execute(in.get(), out.get());
    qint64 peak = 0;
    double strongest = -1.0;
    for (qint64 k = 0; k < size; ++k) {
        const double power = double(out[k].re) * out[k].re + double(out[k].im) * out[k].im;
        if (power > strongest) {
            strongest = power;
            peak = k;
        }
    }
    return 2 * Pi * double(peak >= size / 2 ? peak - size : peak) / double(size);
}

} // namespace

KeyedLevels ookLevels(SmoothedSignals &burst, int smoothing, double follow)
{
    const std::vector<float> e = burst.envelope(smoothing);
    const TwoLevels levels = twoLevels(e);
    // Weak keying has little contrast (the off level is the noise's own envelope, which smoothing
    // does not lower), yet its two levels stand as far apart from their spreads as tones do.
    if (!levels.found
        || (levels.high < minimumContrast * std::max(levels.low, 1e-30) && levels.high - levels.low < minimumSeparation * levels.spread))
        return KeyedLevels();
    // Each level follows the samples decided for it, over several symbols' time, so that the
    // threshold stays midway through a fade.
    const double step = 1.0 / (follow > 0 ? follow : std::max(64.0, 32.0 * smoothing));
    const std::vector<float> u = followedDistances(e, levels.high, levels.low, step);
    KeyedLevels result = keyed(sliceLevels(u, hysteresis), smoothing, levels);
    result.first += trimRuns(result.runs, 0);
    return result;
}

KeyedLevels fskLevels(SmoothedSignals &burst, int smoothing, double sampleRate)
{
    if (burst.count() < 2)
        return KeyedLevels();
    const std::vector<float> e = burst.envelope(smoothing);
    std::vector<char> mask = carrierMask(e, smoothing);
    placeCarrierEdges(e, mask, size_t(std::max(16, 8 * smoothing)));
    const std::vector<float> f = burst.frequency(smoothing);
    std::vector<float> kept = masked(f, mask);
    const TwoLevels tones = twoLevels(kept);
    if (!tones.found || tones.high - tones.low < minimumSeparation * tones.spread)
        return KeyedLevels();
    // The carrier lies midway between the tones' extremes, which long runs reach on either side;
    // the clusters' means lean towards the side whose runs are longer when the tones are filtered.
    const auto at = [&kept](double share) { return double(valueAtRank(kept, size_t(share * double(kept.size() - 1)))); };
    const double extremes = 0.5 * (at(extremeShare) + at(1.0 - extremeShare));
    std::vector<float> u = centred(f, extremes, tones.high - tones.low);
    std::vector<LevelRun> runs = sliceLevels(u, hysteresis, &mask);
    // The extremes lie deeper in the noise on the side with more long runs: the plateaus of the
    // long runs of both tones place the middle where the shortest runs of both last alike.
    const Plateaus plateaus = plateausOf(f, runs);
    const double middle = plateaus.found ? 0.5 * (plateaus.low + plateaus.high) : extremes;
    if (middle != extremes) {
        u = centred(f, middle, tones.high - tones.low);
        runs = sliceLevels(u, hysteresis, &mask);
    }
    KeyedLevels result = keyed(runs, smoothing, tones);
    // The plateaus' tones are free of the turns between them, which draw the clusters' means inwards.
    const double apart = plateaus.found && plateaus.high > plateaus.low ? plateaus.high - plateaus.low : tones.high - tones.low;
    result.deviationHz = 0.5 * apart / (2 * Pi) * sampleRate;
    return result;
}

KeyedLevels pskLevels(SmoothedSignals &burst, int smoothing)
{
    const Complex32f *samples = burst.samples();
    const qint64 count = burst.count();
    if (count < 4)
        return KeyedLevels();
    const std::vector<char> mask = carrierMask(burst.envelope(smoothing), smoothing, true);
    using C = std::complex<double>;
    std::vector<C> x(static_cast<size_t>(count));
    for (qint64 k = 0; k < count; ++k)
        x[size_t(k)] = C(samples[k].re, samples[k].im);
    const double step = 0.5 * squaredLine(x, mask);
    for (qint64 k = 0; k < count; ++k)
        x[size_t(k)] *= std::polar(1.0, -step * double(k));
    // The phase of each block from its squared samples, kept continuous from block to block.
    const qint64 block = std::max<qint64>(256, 32 * qint64(smoothing));
    std::vector<float> u(static_cast<size_t>(count));
    double phase = 0.0;
    bool first = true;
    for (qint64 b = 0; b < count; b += block) {
        const qint64 end = std::min(count, b + block);
        C squares = 0.0;
        double power = 0.0;
        for (qint64 k = b; k < end; ++k) {
            squares += x[size_t(k)] * x[size_t(k)];
            power += std::norm(x[size_t(k)]);
        }
        double p = 0.5 * std::arg(squares);
        if (!first) {
            while (p - phase > Pi / 2)
                p -= Pi;
            while (p - phase < -Pi / 2)
                p += Pi;
        }
        first = false;
        phase = p;
        const double scale = 1.0 / std::sqrt(std::max(power / double(end - b), 1e-30));
        for (qint64 k = b; k < end; ++k)
            u[size_t(k)] = float(std::real(x[size_t(k)] * std::polar(1.0, -phase)) * scale);
    }
    movingMean(u, smoothing);
    const TwoLevels phases = twoLevels(masked(u, mask));
    if (!phases.found || phases.high - phases.low < minimumSeparation * phases.spread)
        return KeyedLevels();
    KeyedLevels result = keyed(sliceLevels(u, hysteresis * 2, &mask), smoothing, phases);
    // Two phases have no order of their own: the burst's first one is called 1.
    if (!result.runs.empty() && result.runs.front().level == 0) {
        for (LevelRun &run : result.runs)
            if (run.level >= 0)
                run.level = 1 - run.level;
        std::swap(result.low, result.high);
    }
    return result;
}
