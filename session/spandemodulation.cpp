/*
 * Turns a burst's measurements into a demodulation hint and demodulates one span of a block from
 * its own copy of the samples. It then maps the result back to what the views draw: the detector
 * mode for a class, a decided level on the trace, and the rows as text.
 */
#include "spandemodulation.h"

#include "burstbaseband.h"

#include <QStringList>
#include <cmath>

namespace {
constexpr double Pi = 3.14159265358979323846;
}

DemodHint hintOfBurst(const Burst &burst, bool inverted, double shiftHz)
{
    DemodHint hint;
    hint.modulation = burst.modulation;
    // Inverting mirrors the burst's offset before the shift is taken off, so a burst at +10 kHz
    // with a 2 kHz shift lands at -12000 Hz when inverted and at 8000 Hz otherwise.
    hint.offsetHz = (inverted ? -burst.offsetHz : burst.offsetHz) - shiftHz;
    hint.bandwidthHz = burst.bandwidthHz;
    hint.elementUs = burst.elementUs;
    return hint;
}

int SpanDemodulation::bitCount() const
{
    int count = 0;
    for (const std::string &row : result.rows)
        count += int(row.size());
    return count;
}

SpanDemodulation demodulateSpan(const Complex32f *blockSamples, qint64 start, qint64 samples, double sampleRate,
                                const DemodHint &hint, const DemodSettings &overrides)
{
    SpanDemodulation span;
    span.start = start;
    span.samples = samples;
    span.sampleRate = sampleRate;
    // An unknown (NaN) offset is recorded as 0 Hz, so the trace values later derived from
    // span.offsetHz stay finite.
    span.offsetHz = std::isfinite(hint.offsetHz) ? hint.offsetHz : 0.0;
    // The caller keeps start + samples within the block; nothing here checks it.
    std::vector<Complex32f> x(blockSamples + start, blockSamples + start + samples);
    toBaseband(x, hint.offsetHz, hint.bandwidthHz, sampleRate);
    // The element length goes from microseconds to samples: 100 µs at 2 MHz is 200 samples; an
    // unknown length stays NaN.
    span.result = demodulate(x.data(), samples, sampleRate, hint.modulation, overrides, hint.elementUs * sampleRate / 1e6);
    return span;
}

DetectorMode detectorModeOf(Modulation modulation)
{
    switch (modulation) {
    case Modulation::Ook: return DetectorMode::Amplitude;
    case Modulation::Fsk: return DetectorMode::Frequency;
    default: return DetectorMode::Phase;
    }
}

double traceValueOf(const SpanDemodulation &span, double level)
{
    switch (span.result.modulation) {
    case Modulation::Ook:
        return level;
    case Modulation::Fsk:
        // The trace is the phase step of x[n-1]·conj(x[n]): a rising phase draws below zero.
        if (!(span.sampleRate > 0))
            break;
        // Adding 2π·offset/rate takes the level from the span's baseband back to the block's
        // frequencies: an offset of 50 kHz at 1 MHz adds about 0.314 rad per sample.
        return -double(frequencyScale) * (level + 2 * Pi * span.offsetHz / span.sampleRate);
    default:
        break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

QString rowsText(const Demodulation &result, bool hex)
{
    QStringList lines;
    for (const std::string &row : result.rows)
        lines << QString::fromStdString(hex ? bitsToHex(row) : row);
    return lines.join(QLatin1Char('\n'));
}
