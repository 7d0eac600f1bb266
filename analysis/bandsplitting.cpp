#include "bandsplitting.h"

#include <algorithm>

namespace {

constexpr double valleyShare = 0.7;  // of the lower of the peaks either side: a bin this quiet may part two bands
constexpr size_t mostValleys = 16;   // the quietest of them are tried
constexpr qint64 keyBins = 1 << 16;  // more than any frame's bins: a parted region's key is its first frame and lowest bin
constexpr qint64 fewestFrames = 2;   // the tolerance of "together", for short holds
// Bins either side of a valley whose bursts are compared: those of a band beyond them may be
// another burst's (the tones of a frequency keyed burst on one side and a weak burst beyond).
constexpr int nearBins = 4;

struct Band
{
    int low = 0;
    int high = 0;
};

// A band's cells in one run of frames, none apart from the next by more than the hold.
struct Life
{
    BurstRegion region;
    // Cells 3 dB above the threshold in half its frames with cells, and cells in a quarter of
    // its frames or more: not noise that joined a burst's band now and then within the hold.
    bool plainly() const
    {
        return region.activeFrames >= 3 && region.strongCells >= 2 && 2 * region.strongCells >= region.activeFrames
               && 4 * region.activeFrames >= region.frames();
    }
};

// The band's lives in the region's cells (sorted by frame), each a copy of base with its own
// frames, bins and counts; a run of cells across the band's edge counts only its cells inside.
std::vector<Life> livesIn(const std::vector<ActiveCells> &cells, Band band, int holdFrames, const BurstRegion &base)
{
    std::vector<Life> lives;
    qint64 lastCounted = 0;
    for (const ActiveCells &c : cells) {
        const int low = std::max(c.low, band.low);
        const int high = std::min(c.high, band.high);
        if (low > high)
            continue;
        const double share = double(high - low + 1) / double(c.high - c.low + 1);
        if (lives.empty() || c.frame - lives.back().region.lastFrame > holdFrames) {
            Life life{base};
            BurstRegion &r = life.region;
            r.firstFrame = r.lastFrame = c.frame;
            r.lowBin = low;
            r.highBin = high;
            r.noiseSum = 0.0;
            r.cells = r.strongCells = r.activeFrames = 0;
            lives.push_back(life);
            lastCounted = c.frame - 1;
        }
        BurstRegion &r = lives.back().region;
        r.lastFrame = c.frame;
        r.lowBin = std::min(r.lowBin, low);
        r.highBin = std::max(r.highBin, high);
        r.cells += high - low + 1;
        r.strongCells += qint64(double(c.strongCells) * share + 0.5);
        r.noiseSum += double(c.noiseSum) * share;
        if (c.frame != lastCounted) {
            ++r.activeFrames;
            lastCounted = c.frame;
        }
    }
    return lives;
}

// Whether two lives side by side may be one burst's: at one time with either end together. A
// weak tone of a frequency keyed burst may gain a frame of noise or lose the first symbols; a
// real transmitter's band may drift at its start, so that its first frames lie beside the rest.
bool oneBurst(const BurstRegion &a, const BurstRegion &b, qint64 tolerance)
{
    return std::abs(a.firstFrame - b.firstFrame) <= tolerance || std::abs(a.lastFrame - b.lastFrame) <= tolerance;
}

bool timesOverlap(const BurstRegion &a, const BurstRegion &b)
{
    return a.firstFrame <= b.lastFrame && b.firstFrame <= a.lastFrame;
}

// Bursts apart on the two bands: two lives plainly bursts, one on each, at one time, that cannot
// be one burst's.
bool burstsApart(const std::vector<Life> &below, const std::vector<Life> &above, qint64 tolerance)
{
    for (const Life &a : below) {
        if (!a.plainly())
            continue;
        for (const Life &b : above) {
            if (b.plainly() && timesOverlap(a.region, b.region) && !oneBurst(a.region, b.region, tolerance))
                return true;
        }
    }
    return false;
}

std::vector<qint64> cellsPerBin(const std::vector<ActiveCells> &cells, Band band)
{
    std::vector<qint64> count(size_t(band.high - band.low + 1), 0);
    for (const ActiveCells &c : cells) {
        for (int b = std::max(c.low, band.low); b <= std::min(c.high, band.high); ++b)
            ++count[size_t(b - band.low)];
    }
    return count;
}

// The band's bins that may part it, quietest first: local minima of its cells well below the
// highest bin on either side.
std::vector<int> valleysOf(const std::vector<qint64> &count, Band band)
{
    const int n = int(count.size());
    std::vector<qint64> peakBelow(static_cast<size_t>(n)), peakAbove(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        peakBelow[size_t(i)] = std::max<qint64>(i > 0 ? peakBelow[size_t(i - 1)] : 0, count[size_t(i)]);
    for (int i = n; i-- > 0;)
        peakAbove[size_t(i)] = std::max<qint64>(i + 1 < n ? peakAbove[size_t(i + 1)] : 0, count[size_t(i)]);
    std::vector<int> valleys;
    for (int i = 1; i + 1 < n; ++i) {
        const qint64 c = count[size_t(i)];
        const qint64 lower = std::min(peakBelow[size_t(i - 1)], peakAbove[size_t(i + 1)]);
        if (c <= count[size_t(i - 1)] && c <= count[size_t(i + 1)] && double(c) <= valleyShare * double(lower))
            valleys.push_back(band.low + i);
    }
    std::stable_sort(valleys.begin(), valleys.end(),
                     [&](int a, int b) { return count[size_t(a - band.low)] < count[size_t(b - band.low)]; });
    if (valleys.size() > mostValleys)
        valleys.resize(mostValleys);
    return valleys;
}

// Whether the valley bin's cells lie more in the lives below it than in those above.
bool valleyBelongsBelow(const std::vector<ActiveCells> &cells, int valley, const std::vector<Life> &below,
                        const std::vector<Life> &above)
{
    auto within = [](const std::vector<Life> &lives, qint64 frame) {
        return std::any_of(lives.begin(), lives.end(), [&](const Life &l) {
            return l.region.firstFrame <= frame && frame <= l.region.lastFrame;
        });
    };
    qint64 inBelow = 0, inAbove = 0;
    for (const ActiveCells &c : cells) {
        if (c.low <= valley && valley <= c.high) {
            inBelow += within(below, c.frame);
            inAbove += within(above, c.frame);
        }
    }
    return inBelow >= inAbove;
}

// The region's band parted at its valleys into bands of bursts apart: from the lowest up, the
// stretch between two valleys joins the band below it unless the bursts in the bins next to the
// valley are apart. Each valley bin joins the side whose bursts its cells lie in.
std::vector<Band> bandsApart(const std::vector<ActiveCells> &cells, Band whole, int holdFrames, const BurstRegion &base)
{
    std::vector<int> valleys = valleysOf(cellsPerBin(cells, whole), whole);
    std::sort(valleys.begin(), valleys.end());
    const qint64 tolerance = std::max<qint64>(holdFrames, fewestFrames);
    // The last band ends where the stretch below the next valley ends.
    std::vector<Band> bands{Band{whole.low, valleys.empty() ? whole.high : valleys.front() - 1}};
    for (size_t v = 0; v < valleys.size(); ++v) {
        const int valley = valleys[v];
        const Band stretch{valley + 1, v + 1 < valleys.size() ? valleys[v + 1] - 1 : whole.high};
        Band &current = bands.back();
        if (stretch.high < stretch.low) {
            current.high = valley;
            continue;
        }
        const Band nearBelow{std::max(current.low, valley - nearBins), valley - 1};
        const Band nearAbove{valley + 1, std::min(stretch.high, valley + nearBins)};
        const std::vector<Life> below = livesIn(cells, nearBelow, holdFrames, base);
        const std::vector<Life> above = livesIn(cells, nearAbove, holdFrames, base);
        if (!burstsApart(below, above, tolerance)) {
            current.high = stretch.high;
            continue;
        }
        if (valleyBelongsBelow(cells, valley, below, above))
            current.high = valley;
        bands.push_back(Band{current.high + 1, stretch.high});
    }
    return bands;
}

} // namespace

void splitRegionByBands(const BurstRegion &region, std::vector<ActiveCells> &cells, int holdFrames,
                        std::vector<BurstRegion> &parts)
{
    if (region.highBin - region.lowBin >= 2 && !cells.empty()) {
        std::sort(cells.begin(), cells.end(), [](const ActiveCells &a, const ActiveCells &b) { return a.frame < b.frame; });
        const std::vector<Band> bands = bandsApart(cells, Band{region.lowBin, region.highBin}, holdFrames, region);
        if (bands.size() > 1) {
            const qint64 key = region.firstFrame * keyBins + region.lowBin;
            for (const Band &band : bands) {
                for (const Life &life : livesIn(cells, band, holdFrames, region)) {
                    parts.push_back(life.region);
                    parts.back().partOf = key;
                }
            }
            return;
        }
    }
    parts.push_back(region);
}

std::vector<BurstRegion> wholeWhereClipping(const std::vector<BurstRegion> &regions, std::vector<FoundBurst> &found,
                                            double clippingDbfs, size_t *wholeFrom)
{
    std::vector<qint64> clipping;
    for (const FoundBurst &f : found) {
        if (f.region.partOf >= 0 && f.burst.peakDbfs >= clippingDbfs)
            clipping.push_back(f.region.partOf);
    }
    std::sort(clipping.begin(), clipping.end());
    clipping.erase(std::unique(clipping.begin(), clipping.end()), clipping.end());
    auto madeWhole = [&](const BurstRegion &r) {
        return r.partOf >= 0 && std::binary_search(clipping.begin(), clipping.end(), r.partOf);
    };
    std::vector<BurstRegion> kept;
    std::vector<qint64> newIndex(regions.size(), -1);
    for (size_t i = 0; i < regions.size(); ++i) {
        if (!madeWhole(regions[i])) {
            newIndex[i] = qint64(kept.size());
            kept.push_back(regions[i]);
        }
    }
    *wholeFrom = kept.size();
    for (qint64 key : clipping) {
        BurstRegion whole;
        bool first = true;
        for (const BurstRegion &r : regions) {
            if (r.partOf != key)
                continue;
            if (first) {
                whole = r;
                first = false;
                continue;
            }
            whole.cover(r);
            whole.activeFrames = std::max(whole.activeFrames, r.activeFrames);
            whole.atPieceStart = whole.atPieceStart || r.atPieceStart;
            whole.atPieceEnd = whole.atPieceEnd || r.atPieceEnd;
        }
        whole.partOf = -1;
        kept.push_back(whole);
    }
    std::vector<FoundBurst> keptFound;
    for (const FoundBurst &f : found) {
        if (newIndex[size_t(f.index)] >= 0) {
            keptFound.push_back(f);
            keptFound.back().index = newIndex[size_t(f.index)];
        }
    }
    found.swap(keptFound);
    return kept;
}
