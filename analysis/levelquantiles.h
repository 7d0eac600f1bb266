#pragma once

#include <QtGlobal>
#include <vector>

// A low quantile of each bin's levels over a sliding window of frames: frames added as they
// arrive and removed, oldest first, as they leave, and per bin the level at the quantile's rank,
// found when asked by a halving search over the window's levels, with the frames under it and at
// it. The window's frames are kept here, a byte a cell: adding or removing a frame costs a copy
// or nothing, and the search (eight counts of the window, a block of bins at a time, in vectors)
// costs less than counting every frame into a histogram of each bin, a scattered increment per
// cell in and out.
class LevelQuantiles
{
public:
    // fraction: the quantile, 0 .. 1.
    LevelQuantiles(int bins, double fraction);

    void add(const quint8 *levels);
    // The oldest frame in the window leaves it (none: nothing happens).
    void removeOldest();

    // Moves every bin's quantile to the rank of the frames in the window now (fewer than 65536).
    void update();

    int frames() const { return int(added - removed); }
    // The quantile of a bin (after update(), before the next add or remove), within its level by
    // the counts below and at it.
    double quantile(int bin) const;

private:
    quint8 *stored(qint64 sequence) { return kept.data() + size_t(sequence % capacity) * size_t(bins); }
    void grow();

    int bins;
    double fraction;
    qint64 capacity = 0;         // frames kept can hold
    qint64 added = 0;            // frames added so far
    qint64 removed = 0;          // frames removed so far
    std::vector<quint8> kept;    // the window's frames, a ring of capacity
    std::vector<quint8> level;   // per bin: the quantile's level, as of update()
    std::vector<quint16> below;  // per bin: frames whose level is below it
    std::vector<quint16> at;     // per bin: frames at it
};
