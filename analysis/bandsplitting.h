#pragma once

#include "burstregion.h"
#include "foundburst.h"

#include <QtGlobal>
#include <vector>

// Two bursts on nearby bands at overlapping times may be joined into one region by the cells
// that bridge the few bins between them (a strong burst's splatter, the spread of the other's
// keying). Their bands are told apart by a valley of the region's cells across its bins, and
// their bursts by their lives: on either side of the valley a burst that neither starts nor
// stops with one overlapping it on the other side (a short one inside a long one), while the
// bands of one burst (the two tones of a frequency keyed one, a keyed burst's flickering edges,
// a band drifting in at the start) have at least one end together.

// A frame's contiguous active cells of a region.
struct ActiveCells
{
    qint64 frame = 0;
    qint32 low = 0;          // bins
    qint32 high = 0;
    qint32 strongCells = 0;
    float noiseSum = 0.0f;   // Σ of their bins' noise power
};

// The region's parts into `parts`: the region itself, or, where a valley parts bands holding
// bursts apart, each band's bursts (its cells in runs of frames apart by more than holdFrames)
// as regions of their own. cells: all of the region's cells, in any order (sorted here).
void splitRegionByBands(const BurstRegion &region, std::vector<ActiveCells> &cells, int holdFrames,
                        std::vector<BurstRegion> &parts);

// The regions with the parts of a parted region made whole again where one of them holds a burst
// that clips the receiver (peakDbfs at clippingDbfs or above): what lies beside such a burst is
// its products, keyed with it, and its own band drifting at its start. found, whose indices point
// into regions, keeps the bursts of the regions kept, indexed into the result; the regions made
// whole come last, from *wholeFrom on, to be measured.
std::vector<BurstRegion> wholeWhereClipping(const std::vector<BurstRegion> &regions, std::vector<FoundBurst> &found,
                                            double clippingDbfs, size_t *wholeFrom);
