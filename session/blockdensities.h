#pragma once

#include "complexsample.h"
#include "frameengine.h"
#include "sonolevels.h"
#include "spectrumcompute.h"
#include "tracecompute.h"

#include <QSize>
#include <QVector>

#include <functional>

// What the views will show of the next block, told to the session before a read, so that a
// worker can compute it with the block: the detector's mode and picture size, the phase plane's
// picture size, how the sonogram makes its levels (with the range it has when it measures none),
// and the spectrum's window size and mode. An empty size asks for nothing; so does the
// Correlation mode, whose trace is not the block's; levels and the spectrum's summary are made
// only when asked for and of frame data under the settings asked for.
struct DensityRequest
{
    DetectorMode detectorMode = DetectorMode::Phase;
    QSize tracePicture;
    QSize planePicture;
    bool levelsWanted = false;
    FrameSettings levelFrames;
    LevelChoice levelChoice;
    LevelRange levelRange;
    bool spectrumWanted = false;
    int spectrumWindowSize = 512;
    SpectrumMode spectrumMode = SpectrumMode::Current;
};

// The density counts of one block's detector trace and phase plane, the sonogram's levels and the
// spectrum's summary, computed beside the block on the worker, so that the GUI thread only paints
// them. A view takes each at most once, and only while its mode and picture size are still those
// asked for; otherwise it computes its own, as for a block read on the GUI thread. Taking swaps
// the view's old storage in, and the trace's values stay here, so that the next block's
// computation reuses all of it instead of faulting in fresh memory.
class BlockDensities
{
public:
    // Computes what the request asks for of the block and its frame data (made under frames);
    // stops between two parts once stop() is true.
    void compute(const SampleBlock &block, const QVector<float> &frameData, const FrameSettings &frames,
                 const DensityRequest &request, const std::function<bool()> &stop);

    // The trace's counts and how many values made them, when computed for this mode and size.
    bool takeTrace(DetectorMode mode, const QSize &size, QVector<int> &counts, int &valueCount);
    // The plane's counts, when computed for this size.
    bool takePlane(const QSize &size, QVector<int> &counts);

    // The sonogram's levels and the range they were made with, when made of frame data under
    // frames with this choice and (for a choice that measures nothing) this range.
    bool takeLevels(const FrameSettings &frames, const LevelChoice &choice, LevelRange &range, QVector<quint8> &levels);

    // The spectrum's summary, when made for this window size and mode.
    bool takeSpectrum(int windowSize, SpectrumMode mode, SpectrumSummary &summary);

    // Nothing here belongs to the current block any more.
    void forget();

private:
    DensityRequest request_;
    bool traceReady_ = false;
    bool planeReady_ = false;
    bool levelsReady_ = false;
    bool spectrumReady_ = false;
    int traceValueCount_ = 0;
    QVector<float> traceValues_;  // the values the trace counts were made of; the detector keeps none
    QVector<int> traceCounts_;
    QVector<int> planeCounts_;
    LevelRange levelRange_;  // the range the levels were made with
    QVector<quint8> levels_;
    SpectrumSummary spectrum_;
};
