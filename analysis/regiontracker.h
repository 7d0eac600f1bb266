#pragma once

#include "bandsplitting.h"
#include "burstregion.h"

#include <QtGlobal>
#include <vector>

// Connected regions of active cells, frame by frame: a frame's active cells form runs (gaps of
// up to gapBins inactive bins bridged), and a run joins every open region with an active cell at
// most holdFrames before it in a bin it overlaps (within gapBins); a run that joins several
// merges them. Connection is per bin, so a region that once spread wide (a strong burst's
// splatter) is not joined by a later blip in a bin it has long left; and only between levels
// within 25 dB, so a strong burst and a weak blip beside it (its own splatter, a spur of the
// receiver, noise) stay apart. So two bursts at the same time on separate frequencies stay two, and a
// packet's own gaps up to the hold do not split it. A run of a single cell counts only when it
// clears the strong threshold: lone noise cells neither start regions nor stretch them. Bins
// marked as bridges (a carrier's) do not count as a gap. When told, a region closes as the bursts
// of its bands apart where a valley of its cells parts bands whose bursts start or stop apart
// (bandsplitting.h).
class RegionTracker
{
public:
    // splitBands: regions close as the bursts of their bands apart.
    RegionTracker(int bins, int holdFrames, int gapBins, bool splitBands = false);

    // One frame: its levels, each bin's threshold and strong threshold, and each bin's mean
    // noise power times noiseScale (recorded with the cells that join a region); bridge may be null.
    void addFrame(qint64 frame, const quint8 *levels, const quint8 *threshold, const quint8 *strong,
                  const float *noise, float noiseScale, const quint8 *bridge = nullptr);

    // Moves the regions that no later frame than `frame` can join into closed (in the order
    // they closed).
    void closeBefore(qint64 frame, std::vector<BurstRegion> &closed);
    void closeAll(std::vector<BurstRegion> &closed);

private:
    struct Run
    {
        int low;
        int high;
        int peak;  // the highest level of its active cells
    };
    void collectRuns(const quint8 *levels, const quint8 *threshold, const quint8 *strong, const quint8 *bridge);
    int nextActive(int from) const;
    bool gapTooWide(int high, int next, const quint8 *bridge) const;
    void joinRun(qint64 frame, const Run &run, const quint8 *levels, const quint8 *threshold, const quint8 *strong,
                 const float *noise, float noiseScale);

    int bins;
    int holdFrames;
    int gapBins;
    bool splitBands;
    struct Open
    {
        BurstRegion region;
        int peak = 0;                    // the highest level of its cells
        std::vector<qint64> lastActive;  // per bin: the last frame with an active cell of the region
        std::vector<ActiveCells> cells;  // all of them, unless too many to keep (the region is not split)
        bool cellsKept = true;
    };
    Open &openRegion(qint64 frame, const Run &run);
    void close(size_t index, std::vector<BurstRegion> &closed);

    std::vector<quint64> active;  // the frame's active cells, a bit each
    std::vector<Run> runs;
    std::vector<Open> open;
    std::vector<std::vector<qint64>> spare;  // recency arrays of closed regions, for reuse
    std::vector<std::vector<ActiveCells>> spareCells;  // and their cells' arrays, empty
    void keepCells(Open &region, qint64 frame, int low, int high, int strongCells, float noiseSum);
    void retire(Open &region);
    std::vector<int> joined;
};
