#include "finepass.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int fineFactor = 4;
constexpr int largestFrame = 4096;
constexpr double alignedShare = 0.02;  // of the longer one's length: ends this close are one burst's
constexpr int alignedFrames = 2;       // fine frames: the same, for short bursts

// A region's span in samples and band in cycles per sample.
struct Extent
{
    qint64 start = 0, end = 0;
    double low = 0, high = 0;
};

Extent extentOf(const BurstRegion &region, int frameSize)
{
    const int n = region.frameSize > 0 ? region.frameSize : frameSize;
    Extent e;
    e.start = region.firstFrame * n;
    e.end = (region.lastFrame + 1) * n;
    e.low = double(region.lowBin - n / 2) / double(n);
    e.high = double(region.highBin + 1 - n / 2) / double(n);
    return e;
}

bool timesOverlap(const Extent &a, const Extent &b) { return a.start < b.end && b.start < a.end; }

bool bandsOverlap(const Extent &a, const Extent &b, double slack)
{
    return a.low < b.high + slack && b.low < a.high + slack;
}

// A region plainly a burst of its own, not a strong burst's side lobe or splatter that crossed
// the threshold now and then: a cell 3 dB above the threshold in half its frames or more.
bool plainly(const BurstRegion &region) { return 2 * region.strongCells >= region.activeFrames; }

// Two bursts side by side, not the two tones of one: apart in frequency by more than a coarse
// bin, at one time, with starts or ends apart.
bool twoBursts(const Extent &a, const Extent &b, double coarseBin, qint64 fineFrame)
{
    if (!timesOverlap(a, b) || bandsOverlap(a, b, coarseBin))
        return false;
    const qint64 tolerance = std::max<qint64>(alignedFrames * fineFrame,
                                              qint64(alignedShare * double(std::max(a.end - a.start, b.end - b.start))));
    return std::abs(a.start - b.start) > tolerance || std::abs(a.end - b.end) > tolerance;
}

} // namespace

BurstSettings fineSettings(const BurstSettings &settings, int coarseFrameSize)
{
    BurstSettings fine = settings;
    fine.frameSize = coarseFrameSize * fineFactor <= largestFrame ? coarseFrameSize * fineFactor : 0;
    return fine;
}

std::vector<BurstRegion> mergeFineRegions(const std::vector<BurstRegion> &coarse, int coarseFrameSize,
                                          std::vector<BurstRegion> fine, int fineFrameSize)
{
    for (BurstRegion &region : fine)
        region.frameSize = fineFrameSize;
    std::sort(fine.begin(), fine.end(), [](const BurstRegion &a, const BurstRegion &b) { return a.firstFrame < b.firstFrame; });
    std::vector<Extent> fineExtent;
    for (const BurstRegion &region : fine)
        fineExtent.push_back(extentOf(region, fineFrameSize));
    const double coarseBin = 1.0 / double(coarseFrameSize);
    std::vector<char> fineCovered(fine.size(), 0);
    std::vector<char> fineTaken(fine.size(), 0);
    std::vector<BurstRegion> merged;
    std::vector<size_t> overlapping;
    for (const BurstRegion &region : coarse) {
        const Extent c = extentOf(region, coarseFrameSize);
        overlapping.clear();
        for (size_t j = 0; j < fine.size() && fineExtent[j].start < c.end; ++j) {
            if (timesOverlap(c, fineExtent[j]) && bandsOverlap(c, fineExtent[j], coarseBin))
                overlapping.push_back(j);
        }
        for (size_t j : overlapping)
            fineCovered[j] = 1;
        bool split = false;
        for (size_t i = 0; i < overlapping.size() && !split; ++i) {
            for (size_t k = i + 1; k < overlapping.size() && !split; ++k)
                split = plainly(fine[overlapping[i]]) && plainly(fine[overlapping[k]])
                        && twoBursts(fineExtent[overlapping[i]], fineExtent[overlapping[k]], coarseBin, fineFrameSize);
        }
        if (!split) {
            merged.push_back(region);
            continue;
        }
        for (size_t j : overlapping) {
            if (!fineTaken[j])
                merged.push_back(fine[j]);
            fineTaken[j] = 1;
        }
    }
    for (size_t j = 0; j < fine.size(); ++j) {
        if (!fineCovered[j])
            merged.push_back(fine[j]);
    }
    std::sort(merged.begin(), merged.end(), [&](const BurstRegion &a, const BurstRegion &b) {
        return extentOf(a, coarseFrameSize).start < extentOf(b, coarseFrameSize).start;
    });
    return merged;
}
