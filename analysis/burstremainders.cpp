/*
 * Finds, for each burst whose region runs on more than the hold past either edge, the region's
 * stretches off the burst's band before and after it, to be measured on their own; addBurstsBeyond
 * keeps from those measurements only bursts centred off the band of the burst their region came
 * from.
 */
#include "burstremainders.h"

#include <algorithm>
#include <cmath>

namespace {

// The region's bins off the burst's band below it and above it (either may be empty: lowBin >
// highBin).
std::pair<BurstRegion, BurstRegion> binsOffTheBand(const BurstRegion &region, const Burst &burst, qint64 frameSize,
                                                  double sampleRate)
{
    // Hz to a fractional bin with 0 Hz at bin frameSize/2: at 1 MS/s and 256 bins, 100 kHz gives
    // 0.1 × 256 + 128 = 153.6.
    const auto binOf = [&](double hz) { return hz / sampleRate * double(frameSize) + double(frameSize / 2); };
    std::pair<BurstRegion, BurstRegion> sides{region, region};
    // Each side stops one bin short of the bin holding the band's edge (153.6 gives 152 below), so
    // neither side shares a bin with the band.
    sides.first.highBin = std::min(region.highBin, int(std::floor(binOf(burst.lowHz))) - 1);
    sides.second.lowBin = std::max(region.lowBin, int(std::ceil(binOf(burst.highHz))) + 1);
    return sides;
}

} // namespace

std::vector<RegionBeyond> regionsBeyondBursts(const std::vector<FoundBurst> &found, int frameSize, qint64 holdSamples,
                                              double sampleRate)
{
    std::vector<RegionBeyond> beyond;
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundBurst &f = found[i];
        const qint64 n = f.region.frameSize > 0 ? f.region.frameSize : frameSize;
        // The hold rounded up to whole frames: 1000 samples at 256 per frame gives 4.
        const qint64 hold = (holdSamples + n - 1) / n;
        const qint64 firstFrame = f.burst.start / n;
        const qint64 lastFrame = (f.burst.start + f.burst.samples - 1) / n;
        const bool before = firstFrame - f.region.firstFrame > hold;
        const bool after = f.region.lastFrame - lastFrame > hold;
        if (!before && !after)
            continue;
        const auto sides = binsOffTheBand(f.region, f.burst, n, sampleRate);
        for (const BurstRegion &side : {sides.first, sides.second}) {
            if (side.lowBin > side.highBin)
                continue;
            if (before) {
                RegionBeyond b{side, i};
                // Ends two frames before the burst's first frame, so the frame just before the
                // edge's is left out too.
                b.region.lastFrame = firstFrame - 2;
                b.region.atPieceEnd = false;
                beyond.push_back(b);
            }
            if (after) {
                RegionBeyond a{side, i};
                a.region.firstFrame = lastFrame + 2;
                a.region.atPieceStart = false;
                beyond.push_back(a);
            }
        }
    }
    return beyond;
}

void addBurstsBeyond(std::vector<FoundBurst> &found, const std::vector<RegionBeyond> &beyond,
                     const std::vector<FoundBurst> &measured)
{
    std::vector<FoundBurst> apart;
    for (const FoundBurst &m : measured) {
        const Burst &own = found[beyond[size_t(m.index)].burst].burst;
        if (m.burst.offsetHz < own.lowHz || m.burst.offsetHz > own.highHz)
            apart.push_back(m);
    }
    // Appended only after the loop, since inserting into found while own still refers into it
    // could move its storage.
    found.insert(found.end(), apart.begin(), apart.end());
}
