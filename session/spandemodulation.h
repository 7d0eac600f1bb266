#pragma once

#include "burst.h"
#include "demodulation.h"
#include "tracecompute.h"

#include <QString>
#include <QtGlobal>
#include <limits>

// What is known of a span before it is demodulated, as a burst's measurements give it; unknown
// values leave that step to the demodulation.
struct DemodHint
{
    static constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    Modulation modulation = Modulation::Unknown;
    double offsetHz = unknown;     // the span's centre in the block's frequencies (after Inv and the shift)
    double bandwidthHz = unknown;
    double elementUs = unknown;    // the scan's shortest pulse or symbol, where the smoothings start
};

// A burst's measurements (centre relative to the capture centre) as a hint for a block read with
// Inv and the centre shift shiftHz, which move its centre to -offset - shift or offset - shift.
DemodHint hintOfBurst(const Burst &burst, bool inverted, double shiftHz);

// One span of a block demodulated, with where it lies in that block.
struct SpanDemodulation
{
    qint64 start = 0;      // first sample, counted from the block's first sample
    qint64 samples = 0;
    double sampleRate = 0.0;
    double offsetHz = 0.0; // where the span's 0 Hz lay in the block
    Demodulation result;

    // Bits in all rows together.
    int bitCount() const;
};

// The span's samples moved to baseband and demodulated, as the command line does for a span,
// with the same overrides of class, coding and rate.
SpanDemodulation demodulateSpan(const Complex32f *blockSamples, qint64 start, qint64 samples, double sampleRate,
                                const DemodHint &hint, const DemodSettings &overrides = DemodSettings());

// The detector mode that shows what a class decides on: amplitude (ook), frequency (fsk),
// phase (psk); Phase for anything else.
DetectorMode detectorModeOf(Modulation modulation);

// A level of the decided measure (lowLevel, highLevel, their middle) as the detector's trace of
// the block draws that value; NaN where the trace shows no such value (psk's phase is taken
// against the burst's own carrier, which the block's phase still turns with).
double traceValueOf(const SpanDemodulation &span, double level);

// The rows of bits, or of hexadecimal digits, one row a line.
QString rowsText(const Demodulation &result, bool hex);
