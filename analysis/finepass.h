#pragma once

#include "burst.h"
#include "burstregion.h"

#include <vector>

// The fine pass of the burst detector: the same detector on frames four times longer, whose bins
// are four times narrower. A narrow burst (a carrier, slow keying) stands 6 dB higher above the
// noise of a fine bin than of a coarse one, and bursts a few kHz apart at one time fall in bins
// of their own; short and wide bursts stay the coarse pass's.

// The settings of the fine pass; frameSize 0 when there is none (coarse frames already of the
// largest size).
BurstSettings fineSettings(const BurstSettings &settings, int coarseFrameSize);

// The coarse pass's regions completed by the fine pass's: a fine region that no coarse region
// overlaps in time and band is a burst the coarse pass missed; a coarse region that overlaps two
// fine regions at one time on separate bands that neither start nor end together (two bursts,
// not the tones of one) is replaced by the fine regions it overlaps. Fine regions carry their
// frame size. The result is ordered by start.
std::vector<BurstRegion> mergeFineRegions(const std::vector<BurstRegion> &coarse, int coarseFrameSize,
                                          std::vector<BurstRegion> fine, int fineFrameSize);
