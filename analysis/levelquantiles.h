#pragma once

#include <QtGlobal>
#include <vector>

// A low quantile of each bin's levels over a sliding window of frames: a histogram of the 256
// levels per bin, frames added as they arrive and removed as they leave, and per bin the level
// at the quantile's rank, moved a step at a time. Adding or removing a frame costs a count per
// bin, so the noise floor follows a drifting level at that price.
class LevelQuantiles
{
public:
    // fraction: the quantile, 0 .. 1.
    LevelQuantiles(int bins, double fraction);

    void add(const quint8 *levels);
    void remove(const quint8 *levels);

    // Moves every bin's quantile to the rank of the frames in the window now.
    void update();

    int frames() const { return count; }
    // The quantile of a bin (after update()), within its level by the counts below and at it.
    double quantile(int bin) const;

private:
    int bins;
    double fraction;
    int count = 0;
    std::vector<quint16> histogram;  // bins × 256
    std::vector<int> level;          // per bin: the quantile's level
    std::vector<int> below;          // per bin: frames whose level is below it, as of update()
};
