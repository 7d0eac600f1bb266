/*
 * Demodulates single bursts of a recording: open() readies the file once, then each demodulate()
 * reads the burst's span into a reused buffer, brings it to baseband and passes it, with the
 * settings, to the shared demodulate function.
 */
#include "burstdemodulator.h"

#include "blockfile.h"
#include "burstbaseband.h"
#include "burstreading.h"
#include "demodulatedspan.h"
#include "regularfile.h"

BurstDemodulator::BurstDemodulator(const Recording &recording, const DemodSettings &settings)
    : recording_(recording), settings_(settings)
{
}

bool BurstDemodulator::open(QString *reason)
{
    QString why;
    file_.setFileName(recording_.path);
    if (isRegularFile(recording_.path, &why) && file_.open(QIODevice::ReadOnly))
        return true;
    if (reason)
        *reason = why.isEmpty() ? file_.errorString() : why;
    return false;
}

Demodulation BurstDemodulator::demodulate(const Burst &burst)
{
    Demodulation d;
    // A modulation given in the settings wins over the burst's own.
    d.modulation = settings_.modulation != Modulation::Unknown ? settings_.modulation : burst.modulation;
    const double rate = double(recording_.sampleRate);
    // A burst that is too short or too long to hold, or a rate not above 0, returns just that
    // modulation.
    if (burst.samples < 2 || burst.samples > largestDecodedBurst || !(rate > 0))
        return d;
    const DemodulatedSpan span = demodulatedSpan(burst, recording_.sampleRate, recording_.sampleCount);
    samples_.resize(size_t(span.samples));
    readSampleRun(file_, recording_, span.start, span.samples, samples_.data());
    toBaseband(samples_, burst.offsetHz, burst.bandwidthHz, rate);
    d = ::demodulate(samples_.data(), span.samples, rate, burst.modulation, settings_, burst.elementUs * rate / 1e6);
    // Moves the result's places from the span's start to the burst's start.
    shiftPlaces(d, span.start - burst.start);
    return d;
}
