#pragma once

#include "burst.h"

#include <QVector>
#include <vector>

// A measured burst as the detector found it, before what is no burst of its own is removed.
struct FoundBurst
{
    Burst burst;
    bool carrier = false;  // found against its neighbours' floor (a bin that is never quiet)
};

// The bursts that are bursts of their own, ordered by start:
// - not too weak: an SNR at least 5 dB under the threshold (a blip of noise that crossed it
//   for a frame or two measures a few dB at most);
// - not an echo: a burst that begins and ends with a stronger one (within two frames or 2 % of
//   its length) and is weaker by 6 dB or more is that one's product in the receiver
//   (intermodulation of a clipped signal, an image), not a transmission;
// - not a busy band's floor: a carrier found in a band whose bursts fill half its time or more
//   is those bursts, seen once more through the floor they raised.
QVector<Burst> pruneBursts(std::vector<FoundBurst> found, const BurstSettings &settings, int frameSize);
