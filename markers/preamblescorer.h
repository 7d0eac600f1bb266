#pragma once

#include "complexsample.h"

#include <QVector>

#include <memory>
#include <vector>

class TemplateCorrelator;

// How a copy of the preamble that arrives off frequency is still scored near 1.
//  Off: the plain normalised correlation; a shift of more than about 1/(2L) of the rate loses it.
//  Differential: the correlation of x[k+1]·conj(x[k]) with the same product of the preamble; a
//    frequency offset becomes one constant phase factor, which the magnitude ignores.
//  SubSegments: the magnitudes of the correlations with 64-sample pieces of the preamble, summed.
//  ShiftBank: the largest of the correlations with copies of the preamble shifted across ±0.5 %.
// The last two are kept for the measurement that chose Differential (bench/README.md).
enum class ToleranceMethod { Off, Differential, SubSegments, ShiftBank };

// The normalised correlation score of one preamble q (L samples) against a signal:
//   ρ(p) = |Σ_j x[p + j]·conj(q[j])| / (‖q‖·‖x[p .. p + L)‖),
// which lies in [0, 1] and is 1 exactly where a scaled, phase-turned copy of q starts at p. The
// tolerant methods keep that meaning: each is at most 1 by the Cauchy–Schwarz inequality and 1
// for an exact copy. Where the window holds no energy ρ is 0.
class PreambleScorer
{
public:
    PreambleScorer(const SampleBlock &preamble, ToleranceMethod method);
    ~PreambleScorer();
    PreambleScorer(const PreambleScorer &) = delete;
    PreambleScorer &operator=(const PreambleScorer &) = delete;

    int length() const { return preambleLength; }

    // The signal is x[0 .. n) and zero elsewhere. For the positions p = first .. first + count − 1
    // (first may be negative, down to −(L − 1)): rho[i] = ρ(first + i), and power[i] the mean
    // power of x over [p, p + L), the samples outside x counting as 0.
    void score(const Complex32f *x, qint64 n, qint64 first, qint64 count, float *rho, float *power);

private:
    struct Piece
    {
        int offset;  // where the piece starts within the preamble
    };
    void fillSegment(const Complex32f *x, qint64 n, qint64 start);
    void scoreSegment(int count, float *rho, float *power);

    ToleranceMethod method;
    int preambleLength = 0;
    int scoredLength = 0;  // window of the correlated signal: L, or L − 1 for Differential
    double templateNorm = 0;
    QVector<Piece> pieces;
    std::unique_ptr<TemplateCorrelator> correlator;
    QVector<Complex32f> raw;     // the segment of x, before the differential product
    QVector<double> rawPrefix;   // prefix sums of |x|² over the segment
    QVector<double> scoredPrefix;
    QVector<float> numerator;
};

struct PowerLevels
{
    double floor = 0;      // the 10th percentile of the window powers
    double strongest = 0;  // the largest window power
};

// The power levels of a stretch of signal, from the mean power over consecutive 256-sample
// windows (the whole stretch when shorter). Bursts may fill most of a capture, but nearly every
// capture has some windows of noise between them, so a low percentile finds the noise.
PowerLevels powerLevels(const Complex32f *x, qint64 n);

// The least window power a candidate needs: twice the floor (3 dB above it), so near-silent
// stretches, where short preambles match noise by chance, do not qualify; and never less than
// 80 dB below the strongest window, so digital silence after a loud burst, where rounding leaves
// a little energy and the score means nothing, does not either.
double gatePower(const PowerLevels &levels);
