/*
 * Scores each position of a sample stream by how well the preamble-length window starting there
 * matches a known preamble. It gives rho, a correlation normalised to at most 1, and the window's
 * mean power. The constructor turns the preamble into templates according to the tolerance method
 * for TemplateCorrelator. score walks the range in FFT-sized segments: fillSegment zero-pads each
 * segment into the correlator's input, and scoreSegment combines correlation magnitudes with
 * prefix-sum energies. powerLevels and gatePower derive a power threshold from 256-sample windows.
 */
#include "preamblescorer.h"

#include "templatecorrelator.h"

#include <algorithm>
#include <cmath>

namespace {

// A frequency offset of up to this fraction of the rate is tolerated.
constexpr double toleratedShift = 0.005;
// Pieces this short lose at most 16 % of their magnitude at the largest tolerated offset.
constexpr int pieceLength = 64;
// Shifts this far apart leave at most 0.32 cycles of residual drift over the preamble.
constexpr double bankSpacingTimesLength = 0.64;

double norm(const SampleBlock &v)
{
    double sum = 0;
    for (const Complex32f &s : v)
        sum += double(s.re) * s.re + double(s.im) * s.im;
    return std::sqrt(sum);
}

// v[j] = q[j + 1]·conj(q[j]): the phase step from each sample to the next.
SampleBlock differential(const SampleBlock &q)
{
    SampleBlock v(std::max(0, q.size() - 1));
    for (int j = 0; j < v.size(); ++j) {
        const Complex32f a = q[j + 1], b = q[j];
        v[j] = Complex32f{a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im};
    }
    return v;
}

SampleBlock shifted(const SampleBlock &q, double cyclesPerSample)
{
    SampleBlock out(q.size());
    for (int j = 0; j < q.size(); ++j) {
        const double phase = 2.0 * M_PI * cyclesPerSample * j;
        const float c = float(std::cos(phase)), s = float(std::sin(phase));
        out[j] = Complex32f{q[j].re * c - q[j].im * s, q[j].re * s + q[j].im * c};
    }
    return out;
}

inline float magnitude(Complex32f z) { return std::sqrt(z.re * z.re + z.im * z.im); }

}  // namespace

PreambleScorer::PreambleScorer(const SampleBlock &preamble, ToleranceMethod _method)
    : method(_method), preambleLength(preamble.size())
{
    // A one-sample preamble has no phase step to compare.
    if (method == ToleranceMethod::Differential && preambleLength < 2)
        method = ToleranceMethod::Off;
    QVector<SampleBlock> templates;
    switch (method) {
    case ToleranceMethod::Off:
        templates.append(preamble);
        pieces.append(Piece{0});
        templateNorm = norm(preamble);
        break;
    case ToleranceMethod::Differential:
        templates.append(differential(preamble));
        pieces.append(Piece{0});
        templateNorm = norm(templates.first());
        break;
    case ToleranceMethod::SubSegments:
        // The last piece is shorter when the length is not a multiple of 64. Each piece keeps its
        // offset so that its correlation can be read back aligned to the preamble's start.
        for (int offset = 0; offset < preambleLength; offset += pieceLength) {
            templates.append(preamble.mid(offset, pieceLength));
            pieces.append(Piece{offset});
        }
        templateNorm = norm(preamble);
        break;
    case ToleranceMethod::ShiftBank: {
        const double spacing = bankSpacingTimesLength / std::max(1, preambleLength);
        // For a 64-sample preamble the spacing is 0.01 and side is 1, giving shifts of -0.01, 0
        // and 0.01. For 1000 samples the spacing is 0.00064 and side is 8, giving 17 templates.
        const int side = int(std::ceil(toleratedShift / spacing));
        for (int k = -side; k <= side; ++k) {
            templates.append(shifted(preamble, k * spacing));
            pieces.append(Piece{0});
        }
        templateNorm = norm(preamble);
        break;
    }
    }
    // The differential template is one sample shorter, so its energy window is one shorter too.
    scoredLength = method == ToleranceMethod::Differential ? preambleLength - 1 : preambleLength;
    correlator = std::make_unique<TemplateCorrelator>(templates);
    const int size = correlator->fftSize();
    raw.resize(size);
    rawPrefix.resize(size + 1);
    scoredPrefix.resize(size + 1);
    numerator.resize(size);
}

PreambleScorer::~PreambleScorer() = default;

void PreambleScorer::fillSegment(const Complex32f *x, qint64 n, qint64 start)
{
    const int size = correlator->fftSize();
    // The part of x the segment covers, [lo, hi) in segment indices; zeros elsewhere.
    const qint64 lo = std::clamp<qint64>(-start, 0, size);
    // hi is clamped at lo or above, so a segment lying wholly past the data is all zeros; with a
    // start of -10, the first ten entries are zeros.
    const qint64 hi = std::clamp<qint64>(n - start, lo, size);
    Complex32f *segment = raw.data();
    std::fill(segment, segment + lo, Complex32f{0.0f, 0.0f});
    std::copy(x + (start + lo), x + (start + hi), segment + lo);
    std::fill(segment + hi, segment + size, Complex32f{0.0f, 0.0f});

    Complex32f *input = correlator->input();
    if (method == ToleranceMethod::Differential) {
        for (int i = 0; i + 1 < size; ++i) {
            const Complex32f a = segment[i + 1], b = segment[i];
            input[i] = Complex32f{a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im};
        }
        input[size - 1] = Complex32f{0.0f, 0.0f};
    } else {
        std::copy_n(segment, size, input);
    }
}

void PreambleScorer::score(const Complex32f *x, qint64 n, qint64 first, qint64 count, float *rho, float *power)
{
    // Every position of a segment needs its whole window of x inside the segment.
    const int step = correlator->fftSize() - preambleLength + 1;
    for (qint64 done = 0; done < count; done += step) {
        const qint64 here = std::min<qint64>(step, count - done);
        fillSegment(x, n, first + done);
        scoreSegment(int(here), rho + done, power + done);
    }
}

void PreambleScorer::scoreSegment(int count, float *rho, float *power)
{
    // Window energies from prefix sums in double: exact for integer samples of up to 16 bits.
    const int span = count + preambleLength;
    const Complex32f *segment = raw.constData();
    rawPrefix[0] = 0;
    // span - 1 entries cover every window of the count positions, so each window's energy then
    // takes one subtraction.
    for (int i = 0; i < span - 1; ++i)
        rawPrefix[i + 1] = rawPrefix[i] + (double(segment[i].re) * segment[i].re + double(segment[i].im) * segment[i].im);
    const double *scored = rawPrefix.constData();
    if (method == ToleranceMethod::Differential) {
        const Complex32f *u = correlator->input();
        scoredPrefix[0] = 0;
        // The differential method correlates phase steps, so its normalising energy is that of the
        // phase steps, not of the raw samples.
        for (int i = 0; i < span - 1; ++i)
            scoredPrefix[i + 1] = scoredPrefix[i] + (double(u[i].re) * u[i].re + double(u[i].im) * u[i].im);
        scored = scoredPrefix.constData();
    }
    const double inverseLength = 1.0 / preambleLength;
    for (int i = 0; i < count; ++i)
        power[i] = float((rawPrefix[i + preambleLength] - rawPrefix[i]) * inverseLength);

    correlator->transformInput();
    float *num = numerator.data();
    std::fill(num, num + count, 0.0f);
    for (int t = 0; t < pieces.size(); ++t) {
        const Complex32f *g = correlator->correlation(t) + pieces[t].offset;
        if (method == ToleranceMethod::ShiftBank) {
            // The shift bank keeps the best-matching shift. Sub-segments add their magnitudes, so
            // phase drift between pieces cannot cancel them out.
            for (int i = 0; i < count; ++i)
                num[i] = std::max(num[i], magnitude(g[i]));
        } else {
            for (int i = 0; i < count; ++i)
                num[i] += magnitude(g[i]);
        }
    }
    for (int i = 0; i < count; ++i) {
        const double energy = scored[i + scoredLength] - scored[i];
        // A window energy of zero gives 0 instead of a division by zero; the minimum holds rho at
        // 1 against rounding.
        rho[i] = energy > 0 ? float(std::min(1.0, num[i] / (templateNorm * std::sqrt(energy)))) : 0.0f;
    }
}

PowerLevels powerLevels(const Complex32f *x, qint64 n)
{
    PowerLevels levels;
    if (n <= 0)
        return levels;
    constexpr qint64 window = 256;
    std::vector<double> powers;
    powers.reserve(size_t(n / window + 1));
    for (qint64 start = 0; start < n; start += window) {
        const qint64 end = std::min(n, start + window);
        // With n = 600 the windows are 0 to 256 and 256 to 512, and the last 88 samples are
        // dropped. With n = 100 the single short window is kept because it is the first.
        if (end - start < window && start > 0)
            break;  // a short tail would read low; the full windows are enough
        double sum = 0;
        for (qint64 k = start; k < end; ++k)
            sum += double(x[k].re) * x[k].re + double(x[k].im) * x[k].im;
        powers.push_back(sum / double(end - start));
    }
    levels.strongest = *std::max_element(powers.begin(), powers.end());
    // The window power at the tenth percentile, found by a partial sort; with fewer than ten
    // windows this is index 0, the lowest.
    auto tenth = powers.begin() + qint64(powers.size()) / 10;
    std::nth_element(powers.begin(), tenth, powers.end());
    levels.floor = *tenth;
    return levels;
}

double gatePower(const PowerLevels &levels)
{
    // Twice the floor, but never below a tiny fraction of the strongest window, so a floor of 0
    // still gives a nonzero gate whenever any window has power.
    return std::max(2.0 * levels.floor, 1e-8 * levels.strongest);
}
