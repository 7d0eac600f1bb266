#pragma once

#include "complexsample.h"

#include <QString>
#include <QVector>

#include <complex>
#include <memory>
#include <vector>

class TemplateCorrelator;

// How a copy of the preamble that arrives off frequency is still scored near 1.
//  Off: the plain normalised correlation; a shift of more than about 1/(2L) of the rate loses it.
//  Differential: the correlation of x[k+D]·conj(x[k]) with the same product of the preamble; a
//    frequency offset becomes one constant phase factor, which the magnitude ignores. The lag D
//    (1 to 32) is the one at which the preamble's own steps vary most.
// Differential was chosen against two others by measurement (bench/README.md).
enum class ToleranceMethod { Off, Differential };

// The normalised correlation score of one preamble q (L samples) against a signal, with the
// means of the preamble and of the window taken out (q' = q − q̄, x̄ the window's mean):
//   ρ(p) = |Σ_j (x[p + j] − x̄)·conj(q'[j])| / (‖q'‖·‖x[p .. p + L) − x̄‖),
// which lies in [0, 1] and is 1 exactly where a scaled, phase-turned copy of q, on any constant
// offset, starts at p. Without the means, every burst of on-off keyed data correlates with an
// on-off keyed preamble at about 0.5 and long packets give false finds (bench/README.md). The
// tolerant methods keep the meaning: each is at most 1 by the Cauchy–Schwarz inequality and 1
// for an exact copy. Where the window is constant ρ is 0.
class PreambleScorer
{
public:
    PreambleScorer(const SampleBlock &preamble, ToleranceMethod method);
    ~PreambleScorer();
    PreambleScorer(const PreambleScorer &) = delete;
    PreambleScorer &operator=(const PreambleScorer &) = delete;

    // Bytes a scorer of a preamble of this length holds, known before it is made.
    static qint64 memoryBytes(qint64 preambleLength, ToleranceMethod method);

    int length() const { return preambleLength; }
    // The lag D of the phase steps (Differential only).
    int stepLag() const { return lag; }

    // The signal is x[0 .. n) and zero elsewhere. For the positions p = first .. first + count − 1
    // (first may be negative, down to −(L − 1)): rho[i] = ρ(first + i), and power[i] the mean
    // power of x over [p, p + L), the samples outside x counting as 0.
    void score(const Complex32f *x, qint64 n, qint64 first, qint64 count, float *rho, float *power);

private:
    void fillSegment(const Complex32f *x, qint64 n, qint64 start);
    void scoreSegment(int count, float *rho, float *power);

    ToleranceMethod method;
    int preambleLength = 0;
    int lag = 1;           // of the phase steps, for Differential
    int scoredLength = 0;  // window of the correlated signal: L, or L − lag for Differential
    double templateNorm = 0;
    std::unique_ptr<TemplateCorrelator> correlator;
    QVector<Complex32f> raw;     // the segment of x, before the differential product
    QVector<double> rawPrefix;   // prefix sums of |x|² over the segment
    QVector<double> scoredPrefix;               // prefix sums of |y|², y the correlated signal
    QVector<double> scoredSumRe;                // prefix sums of y
    QVector<double> scoredSumIm;
    QVector<float> numerator;
};

// Why the preamble cannot be searched for with this method, or empty when it can: all zero, or
// nothing left of it once the scorer takes out the mean (a constant; for Differential, steps all
// alike, as of a constant or a plain tone), by the rule that makes a window score 0. Every window
// would then score 0, or by rounding alone.
QString preambleRefusal(const SampleBlock &preamble, ToleranceMethod method);

struct PowerLevels
{
    double floor = 0;      // the 10th percentile of the window powers
    double strongest = 0;  // the largest window power
};

// The power levels of a stretch of signal, from the mean power over consecutive 256-sample
// windows (the whole stretch when shorter). A window whose power a float cannot hold (a corrupt
// huge value) counts for neither level: it would lift the gate above every real burst. Bursts may fill most of a capture, but nearly every
// capture has some windows of noise between them, so a low percentile finds the noise.
PowerLevels powerLevels(const Complex32f *x, qint64 n);

// The least window power a candidate needs: twice the floor (3 dB above it), so near-silent
// stretches, where short preambles match noise by chance, do not qualify; and never less than
// 80 dB below the strongest window, so digital silence after a loud burst, where rounding leaves
// a little energy and the score means nothing, does not either.
double gatePower(const PowerLevels &levels);
