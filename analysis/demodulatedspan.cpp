/*
 * Widens a frequency-keyed burst's span by a few detector frames on each side, clipped to the
 * recording; other classes, or a non-positive sample rate, keep the burst's own span.
 */
#include "demodulatedspan.h"

#include <algorithm>

namespace {

constexpr int marginFrames = 4;

} // namespace

DemodulatedSpan demodulatedSpan(const Burst &burst, qint64 sampleRate, qint64 recordingSamples)
{
    if (burst.modulation != Modulation::Fsk || sampleRate <= 0)
        return DemodulatedSpan{burst.start, burst.samples};
    const qint64 margin = qint64(marginFrames) * burstFrameSize(BurstSettings(), sampleRate);
    const qint64 first = std::max<qint64>(0, burst.start - margin);
    // The end never falls before the burst's own end, even when recordingSamples is smaller than
    // it.
    const qint64 end = std::max(burst.start + burst.samples, std::min(recordingSamples, burst.start + burst.samples + margin));
    return DemodulatedSpan{first, end - first};
}
