#pragma once

#include <QtGlobal>

#include <algorithm>

// A burst as the time-frequency grid shows it, before its edges are refined and it is measured:
// the frames from its first active cell to its last, the bins between its lowest and highest
// active cell, and the noise the floor estimate gave for those cells.
struct BurstRegion
{
    qint64 firstFrame = 0;
    qint64 lastFrame = 0;
    int lowBin = 0;               // bins in frequency order; bin frameSize/2 is the capture centre
    int highBin = 0;
    double noiseSum = 0.0;        // Σ over its active cells of the bin's mean noise power
    qint64 cells = 0;             // active cells
    qint64 strongCells = 0;       // of them, those 3 dB above the threshold
    qint64 activeFrames = 0;      // frames with active cells of the region
    bool carrier = false;         // a carrier's: found against its neighbours' floor
    bool atPieceStart = false;    // may continue a region of the piece before (set by the scan)
    bool atPieceEnd = false;      // may continue in the piece after
    int frameSize = 0;            // of its frames and bins: 0 for the coarse pass's, else the fine pass's
    qint64 partOf = -1;           // a part of a region parted by bands: that region's key (bandsplitting.h)

    qint64 frames() const { return lastFrame - firstFrame + 1; }
    // Spans other's frames and bins too and counts its cells (activeFrames and flags left to the caller:
    // how they combine depends on whether the two are pieces in time or bands side by side).
    void cover(const BurstRegion &other)
    {
        firstFrame = std::min(firstFrame, other.firstFrame);
        lastFrame = std::max(lastFrame, other.lastFrame);
        lowBin = std::min(lowBin, other.lowBin);
        highBin = std::max(highBin, other.highBin);
        noiseSum += other.noiseSum;
        cells += other.cells;
        strongCells += other.strongCells;
    }
    // The mean noise power of a cell of the region's bins (|X|² of a windowed frame).
    double noisePerCell() const { return cells > 0 ? noiseSum / double(cells) : 0.0; }
};
