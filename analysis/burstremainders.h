#pragma once

#include "foundburst.h"

#include <vector>

// What a region holds beyond the burst measured from it. The detector joins active cells that
// lie within the hold of each other, so a region that runs on past its burst's edges by more than
// the hold held something else active there: a weaker burst on a nearby band that came before,
// followed or outlasted the stronger one the region was measured as.

// The frames beyond either edge of each burst (from the frame after the one holding the edge),
// in the region's bins off the burst's band below and above it, as regions of their own to
// measure, each with the index of its burst in found; none for a region that ends within the
// hold of its burst (a blip of noise or the burst's own fading edge joined to it) or has no bins
// off its band. holdSamples: the hold; frameSize: that of the regions whose frameSize is 0.
struct RegionBeyond
{
    BurstRegion region;
    size_t burst = 0;
};
std::vector<RegionBeyond> regionsBeyondBursts(const std::vector<FoundBurst> &found, int frameSize, qint64 holdSamples,
                                              double sampleRate);

// Adds to found the bursts measured from regions beyond (each with the index of its region in
// beyond) centred off the band of their region's burst: on that burst's own band, what runs on
// within the hold is that burst itself (its edges measured short), not another one.
void addBurstsBeyond(std::vector<FoundBurst> &found, const std::vector<RegionBeyond> &beyond,
                     const std::vector<FoundBurst> &measured);
