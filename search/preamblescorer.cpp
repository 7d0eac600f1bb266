#include "preamblescorer.h"

#include "templatecorrelator.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

// The most a score of at most 1 can come out as by the rounding of float transforms.
constexpr double maxRoundedScore = 1.001;

double norm(const SampleBlock &v)
{
    double sum = 0;
    for (const Complex32f &s : v)
        sum += double(s.re) * s.re + double(s.im) * s.im;
    return std::sqrt(sum);
}

// v[j] = q[j + lag]·conj(q[j]): the phase step over lag samples.
SampleBlock differential(const SampleBlock &q, int lag)
{
    SampleBlock v(std::max(0, q.size() - lag));
    for (int j = 0; j < v.size(); ++j) {
        const Complex32f a = q[j + lag], b = q[j];
        v[j] = Complex32f{a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im};
    }
    return v;
}

// The share of a template's energy that is not its mean, which is all the score can use.
double spreadShare(const SampleBlock &v)
{
    double re = 0, im = 0, energy = 0;
    for (const Complex32f &s : v) {
        re += s.re;
        im += s.im;
        energy += double(s.re) * s.re + double(s.im) * s.im;
    }
    return energy > 0 ? 1.0 - (re * re + im * im) / v.size() / energy : 0.0;
}

// The lag of the phase steps: the one whose steps vary most across the preamble. Steps of one
// sample of an oversampled signal are nearly all alike (their mean carries no information, and
// with it goes the signal's share against the noise); a few samples further they differ.
int differentialLag(const SampleBlock &q)
{
    int best = 1;
    double bestShare = -1;
    for (int lag = 1; lag <= std::min(32, q.size() / 4); ++lag) {
        const double share = spreadShare(differential(q, lag));
        if (share > bestShare + 1e-3) {
            best = lag;
            bestShare = share;
        }
    }
    return best;
}

inline float magnitude(Complex32f z) { return std::sqrt(z.re * z.re + z.im * z.im); }

// q − mean(q). Correlating with a zero-mean template removes the window's own mean from x too,
// since Σ_j x̄·conj(q'[j]) = 0: on-off keyed data, whose every burst correlates positively with
// an on-off keyed preamble, then scores only by chance, and a DC offset scores nothing.
SampleBlock withoutMean(const SampleBlock &q)
{
    double re = 0, im = 0;
    for (const Complex32f &s : q) {
        re += s.re;
        im += s.im;
    }
    re /= std::max(1, q.size());
    im /= std::max(1, q.size());
    SampleBlock out(q.size());
    for (int j = 0; j < q.size(); ++j)
        out[j] = Complex32f{float(q[j].re - re), float(q[j].im - im)};
    return out;
}

}  // namespace

PreambleScorer::PreambleScorer(const SampleBlock &preamble, ToleranceMethod _method)
    : method(_method), preambleLength(preamble.size())
{
    // A one-sample preamble has no phase step to compare.
    if (method == ToleranceMethod::Differential && preambleLength < 2)
        method = ToleranceMethod::Off;
    SampleBlock scored = preamble;
    if (method == ToleranceMethod::Differential) {
        lag = differentialLag(preamble);
        scored = differential(preamble, lag);
    }
    scored = withoutMean(scored);
    templateNorm = norm(scored);
    scoredLength = method == ToleranceMethod::Differential ? preambleLength - lag : preambleLength;
    correlator = std::make_unique<TemplateCorrelator>(QVector<SampleBlock>{scored});
    const int size = correlator->fftSize();
    raw.resize(size);
    rawPrefix.resize(size + 1);
    scoredPrefix.resize(size + 1);
    scoredSumRe.resize(size + 1);
    scoredSumIm.resize(size + 1);
    numerator.resize(size);
}

PreambleScorer::~PreambleScorer() = default;

qint64 PreambleScorer::memoryBytes(qint64 preambleLength, ToleranceMethod method)
{
    const qint64 length = std::max<qint64>(1, preambleLength);
    const int size = TemplateCorrelator::fftSizeFor(int(std::min<qint64>(length, qint64(1) << 29)));
    Q_UNUSED(method);  // both methods hold one template of at most the preamble's length
    constexpr qint64 templates = 1;
    constexpr qint64 complexBytes = sizeof(Complex32f);
    // Per transform point: the correlator's four buffers and each template's spectrum, the raw
    // segment, four prefix sums in double and the numerator; then the templates themselves, and
    // the two buffers a template's spectrum is made in.
    const qint64 perPoint = 4 * complexBytes + templates * complexBytes + complexBytes + 4 * 8 + 4;
    return qint64(size) * (perPoint + 2 * complexBytes) + templates * length * complexBytes;
}

void PreambleScorer::fillSegment(const Complex32f *x, qint64 n, qint64 start)
{
    const int size = correlator->fftSize();
    // The part of x the segment covers, [lo, hi) in segment indices; zeros elsewhere.
    const qint64 lo = std::clamp<qint64>(-start, 0, size);
    const qint64 hi = std::clamp<qint64>(n - start, lo, size);
    Complex32f *segment = raw.data();
    std::fill(segment, segment + lo, Complex32f{0.0f, 0.0f});
    std::copy(x + (start + lo), x + (start + hi), segment + lo);
    std::fill(segment + hi, segment + size, Complex32f{0.0f, 0.0f});

    Complex32f *input = correlator->input();
    if (method == ToleranceMethod::Differential) {
        for (int i = 0; i + lag < size; ++i) {
            const Complex32f a = segment[i + lag], b = segment[i];
            input[i] = Complex32f{a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im};
        }
        std::fill(input + std::max(0, size - lag), input + size, Complex32f{0.0f, 0.0f});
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
    // Window sums from prefix sums in double: exact for integer samples of up to 16 bits. The
    // running sums are independent chains in one loop, so they overlap in the processor.
    const int span = count + preambleLength - 1;
    const Complex32f *segment = raw.constData();
    const bool differentialSteps = method == ToleranceMethod::Differential;
    const Complex32f *y = differentialSteps ? correlator->input() : segment;
    double *xx = rawPrefix.data();
    double *yy = differentialSteps ? scoredPrefix.data() : xx;
    double *yRe = scoredSumRe.data();
    double *yIm = scoredSumIm.data();
    xx[0] = yy[0] = yRe[0] = yIm[0] = 0;
    double e = 0, f = 0, re = 0, im = 0;
    if (differentialSteps) {
        for (int i = 0; i < span; ++i) {
            e += double(segment[i].re) * segment[i].re + double(segment[i].im) * segment[i].im;
            f += double(y[i].re) * y[i].re + double(y[i].im) * y[i].im;
            re += y[i].re;
            im += y[i].im;
            xx[i + 1] = e;
            yy[i + 1] = f;
            yRe[i + 1] = re;
            yIm[i + 1] = im;
        }
    } else {
        for (int i = 0; i < span; ++i) {
            e += double(segment[i].re) * segment[i].re + double(segment[i].im) * segment[i].im;
            re += segment[i].re;
            im += segment[i].im;
            xx[i + 1] = e;
            yRe[i + 1] = re;
            yIm[i + 1] = im;
        }
    }
    const double inverseLength = 1.0 / preambleLength;
    for (int i = 0; i < count; ++i)
        power[i] = float((xx[i + preambleLength] - xx[i]) * inverseLength);

    correlator->transformInput();
    float *num = numerator.data();
    const Complex32f *g = correlator->correlation(0);
    for (int i = 0; i < count; ++i)
        num[i] = magnitude(g[i]);
    // ‖y − ȳ‖² = Σ|y|² − |Σy|²/n over the window; when rounding leaves (next to) nothing of it,
    // the window is constant and matches nothing. The score cannot exceed 1 (Cauchy–Schwarz) but
    // by rounding: one clearly above, or none at all, is a float transform overflowed or swamped
    // by a huge value elsewhere in the segment, and no match.
    const double inverseScored = 1.0 / scoredLength;
    const double inverseNorm = 1.0 / templateNorm;
    const int n = scoredLength;
    for (int i = 0; i < count; ++i) {
        const double energy = yy[i + n] - yy[i];
        const double sumRe = yRe[i + n] - yRe[i], sumIm = yIm[i + n] - yIm[i];
        const double spread = energy - (sumRe * sumRe + sumIm * sumIm) * inverseScored;
        const double score = num[i] * inverseNorm / std::sqrt(std::max(spread, 1e-300));
        const bool meaningful = spread > 1e-9 * energy && score <= maxRoundedScore;
        rho[i] = meaningful ? float(std::min(1.0, score)) : 0.0f;
    }
}

QString preambleRefusal(const SampleBlock &preamble, ToleranceMethod method)
{
    if (preamble.isEmpty())
        return QStringLiteral("the preamble holds no sample");
    if (norm(preamble) == 0.0)
        return QStringLiteral("the preamble is all zero: it matches nothing");
    // The window rule of scoreSegment: a spread of at most 1e-9 of the energy is none.
    constexpr double noSpread = 1e-9;
    if (spreadShare(preamble) <= noSpread)
        return QStringLiteral("the preamble is constant: once its mean is taken out nothing is left to match");
    if (method == ToleranceMethod::Differential && preamble.size() >= 2
        && spreadShare(differential(preamble, differentialLag(preamble))) <= noSpread)
        return QStringLiteral("the preamble's phase steps are all alike (a plain tone): with the frequency tolerance "
                              "nothing is left to match");
    return QString();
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
        if (end - start < window && start > 0)
            break;  // a short tail would read low; the full windows are enough
        double sum = 0;
        for (qint64 k = start; k < end; ++k)
            sum += double(x[k].re) * x[k].re + double(x[k].im) * x[k].im;
        const double power = sum / double(end - start);
        if (std::isfinite(float(power)))
            powers.push_back(power);
    }
    if (powers.empty())
        return levels;
    levels.strongest = *std::max_element(powers.begin(), powers.end());
    auto tenth = powers.begin() + qint64(powers.size()) / 10;
    std::nth_element(powers.begin(), tenth, powers.end());
    levels.floor = *tenth;
    return levels;
}

double gatePower(const PowerLevels &levels)
{
    return std::max(2.0 * levels.floor, 1e-8 * levels.strongest);
}
