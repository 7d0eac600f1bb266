/*
 * Tracks connected regions of active cells across frames. addFrame turns each frame into a bitmask
 * of active bins, gathers runs from it, and lets each run join or merge the open regions whose
 * recent per-bin activity it touches, recording the run's cells. closeBefore and closeAll pass
 * regions that can no longer be joined to splitRegionByBands. The per-bin recency and cell arrays
 * of closed regions go to spare pools that openRegion reuses.
 */
#include "regiontracker.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Once a region's kept stretches reach this count, keepCells drops them all and the region closes
// without being split.
constexpr size_t mostCellsKept = size_t(1) << 18;  // runs of cells kept per region: a carrier's may pass it
constexpr int levelSpan = 66;  // 25 dB in levels of 0.376 dB: a run joins regions within this of its peak

} // namespace

// One bit per bin, rounded up to whole 64-bit words: 100 bins take 2 words.
RegionTracker::RegionTracker(int _bins, int _holdFrames, int _gapBins, bool _splitBands)
    : bins(_bins), holdFrames(_holdFrames), gapBins(_gapBins), splitBands(_splitBands), active(size_t((_bins + 63) / 64))
{
}

// Bit b of bits[b / 64]: levels[b] >= threshold[b]; true when any bit is set.
static bool activeBits(const quint8 *levels, const quint8 *threshold, int n, quint64 *bits)
{
    quint64 any = 0;
    int b = 0;
#if defined(__SSE2__)
    // Unsigned bytes compare as max(level, threshold) == level, sixteen at a time.
    for (; b + 64 <= n; b += 64) {
        quint64 word = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i *>(levels + b + 16 * part));
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(threshold + b + 16 * part));
            // max(l, t) == l holds exactly when l >= t for unsigned bytes; movemask packs the 16
            // byte results into 16 bits.
            const quint64 half = quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(l, t), l))));
            word |= half << (16 * part);
        }
        bits[b / 64] = word;
        any |= word;
    }
#endif
    // The tail, or everything without SSE2, one bit at a time; bits past n in the last word stay
    // zero, so nextActive never reports a bin at or past n.
    for (; b < n; b += 64) {
        quint64 word = 0;
        for (int k = 0; k < std::min(64, n - b); ++k)
            word |= quint64(levels[b + k] >= threshold[b + k]) << k;
        bits[b / 64] = word;
        any |= word;
    }
    return any != 0;
}

// The first active bin from `from` on, or bins.
int RegionTracker::nextActive(int from) const
{
    int word = from / 64;
    if (word >= int(active.size()))
        return bins;
    // Clears the bits below from in its first word: from = 70 keeps bits 6 to 63 of word 1.
    quint64 rest = active[size_t(word)] & (~quint64(0) << (from % 64));
    while (rest == 0) {
        if (++word == int(active.size()))
            return bins;
        rest = active[size_t(word)];
    }
    // rest is nonzero here, so the count of trailing zeros is defined and gives the bin's offset
    // in the word.
    return word * 64 + __builtin_ctzll(rest);
}

// Whether more than gapBins of the bins between high and next (both active) count as a gap.
bool RegionTracker::gapTooWide(int high, int next, const quint8 *bridge) const
{
    // Counts only the bins strictly between: high 10 and next 14 leave 3, which is not too wide
    // when gapBins is 3.
    if (next - high - 1 <= gapBins)
        return false;
    if (!bridge)
        return true;
    int gap = 0;
    for (int k = high + 1; k < next; ++k) {
        // Bridge bins are not counted, and the scan stops as soon as the count passes gapBins.
        if (!bridge[k] && ++gap > gapBins)
            return true;
    }
    return false;
}

void RegionTracker::collectRuns(const quint8 *__restrict levels, const quint8 *__restrict threshold,
                                const quint8 *strong, const quint8 *bridge)
{
    runs.clear();
    // The active cells as bits in one branch-free pass; most frames hold none, or a few, found
    // by their bits.
    if (!activeBits(levels, threshold, bins, active.data()))
        return;
    // Each run starts at an active bin and grows over every later active bin whose gap from the
    // run's high edge is bridgeable.
    for (int b = nextActive(0); b < bins;) {
        Run run{b, b, levels[b]};
        int count = 1;
        bool strongCell = levels[b] >= strong[b];
        int k = nextActive(b + 1);
        for (; k < bins && !gapTooWide(run.high, k, bridge); k = nextActive(k + 1)) {
            run.high = k;
            run.peak = std::max<int>(run.peak, levels[k]);
            ++count;
            strongCell = strongCell || levels[k] >= strong[k];
        }
        // k is the first active bin after a gap that is too wide (or bins), so the next run starts
        // there.
        b = k;
        // A lone cell becomes a run only when it reaches its strong threshold.
        if (count >= 2 || strongCell)
            runs.push_back(run);
    }
}

RegionTracker::Open &RegionTracker::openRegion(qint64 frame, const Run &run)
{
    Open fresh;
    if (!spare.empty()) {
        fresh.lastActive.swap(spare.back());
        spare.pop_back();
    }
    // Every bin starts far in the past; the value is halved so that adding holdFrames in joinRun
    // cannot overflow and still stays below any frame.
    fresh.lastActive.assign(size_t(bins), std::numeric_limits<qint64>::min() / 2);
    if (!spareCells.empty()) {
        fresh.cells.swap(spareCells.back());
        spareCells.pop_back();
    }
    fresh.region.firstFrame = frame;
    fresh.region.lowBin = run.low;
    fresh.region.highBin = run.high;
    fresh.peak = run.peak;
    open.push_back(std::move(fresh));
    // The reference is valid only until open grows or has an element erased.
    return open.back();
}

void RegionTracker::joinRun(qint64 frame, const Run &run, const quint8 *levels, const quint8 *threshold,
                            const quint8 *strong, const float *noise, float noiseScale)
{
    joined.clear();
    // Widened by gapBins + 1 so that a region within a bridgeable gap of the run counts as
    // touching it: run 20..25 with gapBins 2 looks at bins 17..28.
    const int lo = std::max(0, run.low - gapBins - 1);
    const int hi = std::min(bins - 1, run.high + gapBins + 1);
    for (int i = 0; i < int(open.size()); ++i) {
        const Open &r = open[size_t(i)];
        // Cheap tests of the bounds and the peak come before the per-bin scan.
        if (lo > r.region.highBin || hi < r.region.lowBin || std::abs(run.peak - r.peak) > levelSpan)
            continue;
        for (int b = std::max(lo, r.region.lowBin); b <= std::min(hi, r.region.highBin); ++b) {
            if (r.lastActive[size_t(b)] + holdFrames >= frame) {
                joined.push_back(i);
                break;
            }
        }
    }
    Open *target;
    if (joined.empty()) {
        target = &openRegion(frame, run);
    } else {
        // joined is in ascending index order, so every other region lies after the target, and
        // erasing them leaves the target's reference valid.
        target = &open[size_t(joined.front())];
        // The others merge into the first; erased from the back so the indices stay valid.
        for (size_t j = joined.size(); j-- > 1;) {
            Open &other = open[size_t(joined[j])];
            BurstRegion &r = target->region;
            r.firstFrame = std::min(r.firstFrame, other.region.firstFrame);
            r.lastFrame = std::max(r.lastFrame, other.region.lastFrame);
            r.lowBin = std::min(r.lowBin, other.region.lowBin);
            r.highBin = std::max(r.highBin, other.region.highBin);
            r.noiseSum += other.region.noiseSum;
            r.cells += other.region.cells;
            r.strongCells += other.region.strongCells;
            // The frames that the two regions counted may be the same ones, so the larger count is
            // kept, not the sum.
            r.activeFrames = std::max(r.activeFrames, other.region.activeFrames);
            target->peak = std::max(target->peak, other.peak);
            for (int b = 0; b < bins; ++b)
                target->lastActive[size_t(b)] = std::max(target->lastActive[size_t(b)], other.lastActive[size_t(b)]);
            // Cells stay kept only when both regions kept theirs and together they fit the cap;
            // otherwise the target's leftover cells are cleared at close.
            target->cellsKept = target->cellsKept && other.cellsKept
                                && target->cells.size() + other.cells.size() <= mostCellsKept;
            if (target->cellsKept)
                target->cells.insert(target->cells.end(), other.cells.begin(), other.cells.end());
            // retire moves the other region's arrays to the pools before its now-hollow entry is
            // erased.
            retire(other);
            open.erase(open.begin() + joined[j]);
        }
        target->region.lowBin = std::min(target->region.lowBin, run.low);
        target->region.highBin = std::max(target->region.highBin, run.high);
    }
    // Counts each frame once even when several runs join the same region in it; the zero test
    // makes a region's first frame count whatever lastFrame held.
    if (target->region.lastFrame != frame || target->region.activeFrames == 0)
        ++target->region.activeFrames;
    target->region.lastFrame = frame;
    target->peak = std::max(target->peak, run.peak);
    // The run's active cells are passed to keepCells as contiguous stretches; an inactive or
    // bridged bin inside the run ends a stretch.
    int from = -1;  // the first bin of the contiguous active cells being gathered
    int strongCells = 0;
    float noiseSum = 0.0f;
    for (int b = run.low; b <= run.high; ++b) {
        if (levels[b] >= threshold[b]) {
            const bool strongCell = levels[b] >= strong[b];
            target->region.noiseSum += double(noise[b]) * noiseScale;
            ++target->region.cells;
            target->region.strongCells += strongCell;
            target->lastActive[size_t(b)] = frame;
            if (from < 0) {
                from = b;
                strongCells = 0;
                noiseSum = 0.0f;
            }
            strongCells += strongCell;
            noiseSum += noise[b] * noiseScale;
        } else if (from >= 0) {
            keepCells(*target, frame, from, b - 1, strongCells, noiseSum);
            from = -1;
        }
    }
    // The last stretch reaches the run's high edge.
    if (from >= 0)
        keepCells(*target, frame, from, run.high, strongCells, noiseSum);
}

void RegionTracker::keepCells(Open &region, qint64 frame, int low, int high, int strongCells, float noiseSum)
{
    if (!region.cellsKept)
        return;
    // Without splitBands no cells are kept: the first call turns keeping off, and it never turns
    // back on.
    if (!splitBands || region.cells.size() >= mostCellsKept) {
        region.cellsKept = false;
        region.cells.clear();
        return;
    }
    region.cells.push_back(ActiveCells{frame, low, high, strongCells, noiseSum});
}

void RegionTracker::retire(Open &region)
{
    spare.push_back(std::move(region.lastActive));
    // Cleared before the move, so the pool holds empty arrays that keep their capacity.
    region.cells.clear();
    spareCells.push_back(std::move(region.cells));
}

void RegionTracker::addFrame(qint64 frame, const quint8 *levels, const quint8 *threshold, const quint8 *strong,
                             const float *noise, float noiseScale, const quint8 *bridge)
{
    collectRuns(levels, threshold, strong, bridge);
    for (const Run &run : runs)
        joinRun(frame, run, levels, threshold, strong, noise, noiseScale);
}

void RegionTracker::close(size_t index, std::vector<BurstRegion> &closed)
{
    Open &region = open[index];
    // A region that stopped keeping cells during a merge may still hold some; clearing them leaves
    // splitRegionByBands with none to split by.
    if (!region.cellsKept)
        region.cells.clear();
    splitRegionByBands(region.region, region.cells, holdFrames, closed);
    retire(region);
    open.erase(open.begin() + qint64(index));
}

void RegionTracker::closeBefore(qint64 frame, std::vector<BurstRegion> &closed)
{
    for (size_t i = 0; i < open.size();) {
        // With lastFrame 10 and holdFrames 3, the region closes from frame 14 on; at 13 a run
        // could still join it through lastActive.
        if (open[i].region.lastFrame + holdFrames < frame)
            close(i, closed);
        else
            ++i;
    }
}

void RegionTracker::closeAll(std::vector<BurstRegion> &closed)
{
    // Closing from the front hands the regions over in the order they sit in open.
    while (!open.empty())
        close(0, closed);
}
