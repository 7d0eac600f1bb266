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

// Samples [start, end).
struct Span
{
    qint64 start = 0, end = 0;
};

struct FineMerge
{
    std::vector<char> coarseKept;         // per coarse region
    std::vector<BurstRegion> fineAdded;   // carrying their frame size, ordered by start
};

// The coarse pass's regions completed by the fine pass's: a fine region that no coarse region
// overlaps in time and band is a burst the coarse pass missed; a coarse region that overlaps two
// plain fine regions at one time on separate bands that neither start nor end together (two
// bursts, not the tones of one) is replaced by the fine regions it overlaps. Fine regions that
// meet an ignored span (a burst that clips the receiver, whose products the fine pass finds) are
// left out, and coarse regions that meet one are kept as they are.
// covers, when given, says per coarse region whether it measured as a burst: one that did not (a
// carrier of 300 Hz in a region of eight coarse bins measures too weak) hides no fine region.
FineMerge mergeFineRegions(const std::vector<BurstRegion> &coarse, int coarseFrameSize, std::vector<BurstRegion> fine,
                           int fineFrameSize, const std::vector<Span> &ignored = {},
                           const std::vector<char> &covers = {});
