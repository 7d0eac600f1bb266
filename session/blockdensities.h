#pragma once

#include "complexsample.h"
#include "tracecompute.h"

#include <QSize>
#include <QVector>

#include <functional>

// What the views will show of the next block, told to the session before a read, so that a
// worker can compute it with the block: the detector's mode and picture size, the phase plane's
// picture size. An empty size asks for nothing; so does the Correlation mode, whose trace is not
// the block's.
struct DensityRequest
{
    DetectorMode detectorMode = DetectorMode::Phase;
    QSize tracePicture;
    QSize planePicture;
};

// The density counts of one block's detector trace and phase plane, computed beside the block on
// the worker, so that the GUI thread only paints them. A view takes each at most once, and only
// while its mode and picture size are still those asked for; otherwise it computes its own, as
// for a block read on the GUI thread. Taking swaps the view's old storage in, so the next block's
// counts reuse it.
class BlockDensities
{
public:
    // Computes what the request asks for; stops between two parts once stop() is true.
    void compute(const SampleBlock &block, const DensityRequest &request, const std::function<bool()> &stop);

    // The trace's counts and how many values made them, when computed for this mode and size.
    bool takeTrace(DetectorMode mode, const QSize &size, QVector<int> &counts, int &valueCount);
    // The plane's counts, when computed for this size.
    bool takePlane(const QSize &size, QVector<int> &counts);

    // Nothing here belongs to the current block any more.
    void forget();

private:
    DensityRequest request_;
    bool traceReady_ = false;
    bool planeReady_ = false;
    int traceValueCount_ = 0;
    QVector<int> traceCounts_;
    QVector<int> planeCounts_;
};
