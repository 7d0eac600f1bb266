#pragma once

#include "burst.h"
#include "burstregion.h"

// A burst as measured, with the region of the coarse pass it was measured from: what the steps
// after the measurements (joining split bursts, pruning) work on.
struct FoundBurst
{
    BurstRegion region;
    Burst burst;
    qint64 index = -1;  // of its region among those measured together
};
