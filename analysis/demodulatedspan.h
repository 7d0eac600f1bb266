#pragma once

#include "burst.h"

#include <QtGlobal>

// The samples a measured burst is demodulated from. The scan places a weak frequency-keyed
// burst's edges on its band-limited envelope, which dips where the tones turn: an edge may land a
// few of its frames inside the carrier and cut the first or last symbols off. Such a burst is
// read with that many frames' margin on either side (within the recording), and its demodulation
// finds the carrier's own edges in it (carrieredges.h). Other classes keep the burst's span: an
// on-off burst's edges are those of its first and last pulse.
struct DemodulatedSpan
{
    qint64 start = 0;
    qint64 samples = 0;
};

DemodulatedSpan demodulatedSpan(const Burst &burst, qint64 sampleRate, qint64 recordingSamples);
