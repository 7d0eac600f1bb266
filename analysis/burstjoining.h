#pragma once

#include "foundburst.h"

#include <functional>
#include <vector>

// Measures a region as a burst; false when it holds none.
using RegionMeasure = std::function<bool(const BurstRegion &, Burst &)>;

// Joins what the coarse pass split of one burst, each join measured anew and kept only when the
// joined burst proves to be one:
// - an on-off keyed burst whose zeros ran longer than the hold: consecutive on-off keyed bursts
//   on the same band with a gap of at most twelve of their elements (a row's reset outlasts
//   its longest gap by a few: ten after pulse position keying's six; a repeat of a packet
//   comes after a longer pause than that);
// - a frequency-keyed burst whose tones lay too far apart for their frames to meet: on-off keyed
//   bursts of about the same level at the same time on separate bands, kept joined when the
//   joined burst measures as frequency keyed (two bursts of their own do not add up to a
//   constant envelope).
void joinSplitBursts(std::vector<FoundBurst> &found, double sampleRate, const RegionMeasure &measure);
