#pragma once

#include "burst.h"
#include "foundburst.h"

#include <QVector>
#include <vector>

// Removes what is no burst of its own; the rest stays in start order:
// - too weak: an SNR more than 2 dB under the threshold (noise that crossed it for a frame or
//   two, or a stretch of noise brighter than the floor, measures a few dB at most);
// - an echo: a burst that begins and ends with a stronger one (within two frames or 2 % of its
//   length) and is weaker by 6 dB or more is that one's product in the receiver
//   (intermodulation of a clipped signal, an image) or a skirt of its spectrum, not a
//   transmission;
// - a spur: a burst 20 dB or more under a stronger one that begins or ends with it (within two
//   frames) is such a product too, its other end lost in the noise;
// - a busy band's floor: a carrier found in a band whose bursts fill half its time or more is
//   those bursts, seen once more through the floor they raised.
void pruneBursts(std::vector<FoundBurst> &found, const BurstSettings &settings, int frameSize);

// Removes the second of two bursts that are one: 80 % of the longer one's time and 80 % of the
// narrower one's band shared (the weaker one goes).
void removeDuplicates(std::vector<FoundBurst> &found);
