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

qint64 alignTolerance(const Extent &a, const Extent &b, qint64 fineFrame)
{
    return std::max<qint64>(alignedFrames * fineFrame,
                            qint64(alignedShare * double(std::max(a.end - a.start, b.end - b.start))));
}

// The two tones of one frequency keyed burst: bands of like width (each tone spreads by the
// symbol rate) closer than half the narrower is wide, at one time, starting or ending together.
// A weak burst's tone may gain a noise frame at one end or lose its first symbols (data keyed on
// the other tone), so one end together is enough.
bool tonesOfOneBurst(const Extent &a, const Extent &b, qint64 fineFrame)
{
    const double wa = a.high - a.low, wb = b.high - b.low;
    const double gap = std::max(a.low, b.low) - std::min(a.high, b.high);
    if (!timesOverlap(a, b) || 2 * std::min(wa, wb) < std::max(wa, wb) || 2 * gap > std::min(wa, wb))
        return false;
    const qint64 tolerance = alignedFrames * fineFrame;  // not a share: long bursts side by side start close
    return std::abs(a.start - b.start) <= tolerance || std::abs(a.end - b.end) <= tolerance;
}

// Two bursts side by side, not the two tones of one: apart in frequency by more than a coarse
// bin, at one time, with starts or ends apart.
bool twoBursts(const Extent &a, const Extent &b, double coarseBin, qint64 fineFrame)
{
    if (!timesOverlap(a, b) || bandsOverlap(a, b, coarseBin) || tonesOfOneBurst(a, b, fineFrame))
        return false;
    const qint64 tolerance = alignTolerance(a, b, fineFrame);
    return std::abs(a.start - b.start) > tolerance || std::abs(a.end - b.end) > tolerance;
}

// One region spanning both bands, in the frames they share.
void join(BurstRegion &into, const BurstRegion &other)
{
    // Fast keying visits both tones in every fine frame: frames with one tone alone are noise.
    into.firstFrame = std::max(into.firstFrame, other.firstFrame);
    into.lastFrame = std::min(into.lastFrame, other.lastFrame);
    into.lowBin = std::min(into.lowBin, other.lowBin);
    into.highBin = std::max(into.highBin, other.highBin);
    into.noiseSum += other.noiseSum;
    into.cells += other.cells;
    into.strongCells += other.strongCells;
    into.activeFrames = std::max(into.activeFrames, other.activeFrames);
    into.carrier = false;
    into.atPieceStart = into.atPieceStart || other.atPieceStart;
    into.atPieceEnd = into.atPieceEnd || other.atPieceEnd;
}

// The tones of one weak burst the coarse pass missed, found by the fine pass one by one, are
// one burst. Regions ordered by start.
void joinTones(std::vector<BurstRegion> &regions, int fineFrameSize)
{
    for (size_t i = 0; i < regions.size(); ++i) {
        for (size_t k = i + 1; k < regions.size() && regions[k].firstFrame <= regions[i].lastFrame;) {
            const Extent a = extentOf(regions[i], fineFrameSize), b = extentOf(regions[k], fineFrameSize);
            if (plainly(regions[i]) && plainly(regions[k]) && tonesOfOneBurst(a, b, fineFrameSize)) {
                join(regions[i], regions[k]);
                regions.erase(regions.begin() + std::ptrdiff_t(k));
                k = i + 1;
            } else {
                ++k;
            }
        }
    }
}

} // namespace

BurstSettings fineSettings(const BurstSettings &settings, int coarseFrameSize)
{
    BurstSettings fine = settings;
    fine.frameSize = coarseFrameSize * fineFactor <= largestFrame ? coarseFrameSize * fineFactor : 0;
    return fine;
}

FineMerge mergeFineRegions(const std::vector<BurstRegion> &coarse, int coarseFrameSize, std::vector<BurstRegion> fine,
                           int fineFrameSize, const std::vector<Span> &ignored, const std::vector<char> &covers)
{
    auto meetsIgnored = [&](const BurstRegion &region) {
        const Extent e = extentOf(region, region.frameSize > 0 ? region.frameSize : coarseFrameSize);
        return std::any_of(ignored.begin(), ignored.end(), [&](const Span &s) { return s.start < e.end && e.start < s.end; });
    };
    for (BurstRegion &region : fine)
        region.frameSize = fineFrameSize;
    fine.erase(std::remove_if(fine.begin(), fine.end(), meetsIgnored), fine.end());
    std::sort(fine.begin(), fine.end(), [](const BurstRegion &a, const BurstRegion &b) { return a.firstFrame < b.firstFrame; });
    std::vector<Extent> fineExtent;
    for (const BurstRegion &region : fine)
        fineExtent.push_back(extentOf(region, fineFrameSize));
    const double coarseBin = 1.0 / double(coarseFrameSize);
    std::vector<char> fineCovered(fine.size(), 0);
    std::vector<char> fineTaken(fine.size(), 0);
    FineMerge merge;
    merge.coarseKept.assign(coarse.size(), 1);
    std::vector<size_t> overlapping;
    for (size_t c = 0; c < coarse.size(); ++c) {
        const Extent e = extentOf(coarse[c], coarseFrameSize);
        overlapping.clear();
        for (size_t j = 0; j < fine.size() && fineExtent[j].start < e.end; ++j) {
            if (timesOverlap(e, fineExtent[j]) && bandsOverlap(e, fineExtent[j], coarseBin))
                overlapping.push_back(j);
        }
        if (covers.empty() || covers[c]) {
            for (size_t j : overlapping)
                fineCovered[j] = 1;
        }
        bool split = false;  // never of a region that holds a clipping burst: its products are not bursts
        if (meetsIgnored(coarse[c]))
            continue;
        for (size_t i = 0; i < overlapping.size() && !split; ++i) {
            for (size_t k = i + 1; k < overlapping.size() && !split; ++k)
                split = plainly(fine[overlapping[i]]) && plainly(fine[overlapping[k]])
                        && twoBursts(fineExtent[overlapping[i]], fineExtent[overlapping[k]], coarseBin, fineFrameSize);
        }
        if (!split)
            continue;
        merge.coarseKept[c] = 0;
        for (size_t j : overlapping) {
            if (!fineTaken[j])
                merge.fineAdded.push_back(fine[j]);
            fineTaken[j] = 1;
        }
    }
    for (size_t j = 0; j < fine.size(); ++j) {
        if (!fineCovered[j])
            merge.fineAdded.push_back(fine[j]);
    }
    std::sort(merge.fineAdded.begin(), merge.fineAdded.end(),
              [](const BurstRegion &a, const BurstRegion &b) { return a.firstFrame < b.firstFrame; });
    joinTones(merge.fineAdded, fineFrameSize);
    return merge;
}
