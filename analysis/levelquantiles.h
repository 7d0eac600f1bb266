#pragma once

#include <QtGlobal>
#include <vector>

// A low quantile of each bin's levels over a sliding window of frames: a histogram of the 256
// levels per bin, frames added as they arrive and removed, oldest first, as they leave, and per
// bin the level at the quantile's rank, moved a step at a time. The window's frames are kept
// here, so a frame leaves without being given again, and their counts are made in batches, a
// block of bins at a time: a frame's increments, one per bin, would each reach a line of the
// histogram far from the last (512 KB at 1024 bins), a block's stay in the first-level cache.
class LevelQuantiles
{
public:
    // fraction: the quantile, 0 .. 1.
    LevelQuantiles(int bins, double fraction);

    void add(const quint8 *levels);
    // The oldest frame in the window leaves it (none: nothing happens).
    void removeOldest();

    // Moves every bin's quantile to the rank of the frames in the window now.
    void update();

    int frames() const { return int(added - removed); }
    // The quantile of a bin (after update(), before the next add or remove), within its level by
    // the counts below and at it.
    double quantile(int bin) const;

private:
    quint8 *stored(qint64 sequence) { return kept.data() + size_t(sequence % capacity) * size_t(bins); }
    void count();
    void countFrames(int first, int width, qint64 from, qint64 to, int step);
    void grow();

    int bins;
    double fraction;
    qint64 capacity = 0;             // frames kept can hold
    qint64 added = 0;                // frames added so far
    qint64 removed = 0;              // frames removed so far
    qint64 countedAdded = 0;         // of those, counted in the histogram
    qint64 countedRemoved = 0;
    std::vector<quint8> kept;        // the frames from countedRemoved on, a ring of capacity
    std::vector<quint16> histogram;  // bins × 256 levels, each bin's padded
    std::vector<int> level;          // per bin: the quantile's level
    std::vector<int> below;          // per bin: frames whose level is below it, as of update()
};
