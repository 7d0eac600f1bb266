/*
 * Computes on a worker what a DensityRequest asks of one block: the sonogram's levels, the
 * spectrum's summary, the detector trace's counts and the phase plane's counts. Each take method
 * hands its part to a view at most once, and only while the view's mode, sizes and settings still
 * match the stored request. Each part has its own ready flag. Results pass by swapping vectors, so
 * storage circulates between the views and this object from block to block.
 */
#include "blockdensities.h"

#include "planedensity.h"

#include <utility>

namespace {

// Correlation mode's trace is not made of the block, so it is never computed here, even when a
// picture size is given.
bool asksForTrace(const DensityRequest &request)
{
    return !request.tracePicture.isEmpty() && request.detectorMode != DetectorMode::Correlation;
}

bool sameRange(const LevelRange &a, const LevelRange &b)
{
    return a.levelMin == b.levelMin && a.levelMax == b.levelMax;
}

}  // namespace

void BlockDensities::compute(const SampleBlock &block, const QVector<float> &frameData, const FrameSettings &frames,
                             const DensityRequest &request, const std::function<bool()> &stop)
{
    // Clearing the flags first means that a stop() partway leaves only this block's finished parts
    // takeable, never leftovers of the previous block.
    forget();
    request_ = request;
    if (block.isEmpty())
        return;
    // Levels need frame data made under the same settings the request named; otherwise the view
    // must make its own.
    if (request.levelsWanted && sameFrameSettings(request.levelFrames, frames) && !frameData.isEmpty()) {
        levelRange_ = request.levelRange;
        derivePaletteLevels(frameData, request.levelChoice, levelRange_, levels_);
        levelsReady_ = true;
    }
    if (stop())
        return;
    if (request.spectrumWanted && request.spectrumWindowSize == frames.windowSize) {
        summarizeSpectrum(frameData, request.spectrumWindowSize, request.spectrumMode, spectrum_);
        spectrumReady_ = true;
    }
    if (stop())
        return;
    if (asksForTrace(request)) {
        // The values are only the way to the counts; their storage stays here for the next block.
        computeDetectorTrace(block, request.detectorMode, traceValues_);
        if (stop())
            return;
        traceDensityCounts(traceValues_, request.tracePicture.width(), request.tracePicture.height(), traceCounts_);
        traceValueCount_ = traceValues_.size();
        traceReady_ = true;
    }
    if (stop())
        return;
    if (!request.planePicture.isEmpty()) {
        planeDensityCounts(block, request.planePicture.width(), request.planePicture.height(), planeCounts_);
        planeReady_ = true;
    }
}

bool BlockDensities::takeTrace(DetectorMode mode, const QSize &size, QVector<int> &counts, int &valueCount)
{
    if (!traceReady_ || mode != request_.detectorMode || size != request_.tracePicture)
        return false;
    traceReady_ = false;
    // After the swap the caller's old vector becomes the storage the next compute() fills.
    counts.swap(traceCounts_);
    valueCount = traceValueCount_;
    return true;
}

bool BlockDensities::takePlane(const QSize &size, QVector<int> &counts)
{
    if (!planeReady_ || size != request_.planePicture)
        return false;
    planeReady_ = false;
    counts.swap(planeCounts_);
    return true;
}

bool BlockDensities::takeLevels(const FrameSettings &frames, const LevelChoice &choice, LevelRange &range,
                                QVector<quint8> &levels)
{
    // When the choice measures, it derives its own range, so only a fixed range has to match the
    // caller's; range is then overwritten with the one the levels were made with.
    if (!levelsReady_ || !sameFrameSettings(frames, request_.levelFrames) || !(choice == request_.levelChoice) ||
        (!choice.measure && !sameRange(range, request_.levelRange)))
        return false;
    levelsReady_ = false;
    range = levelRange_;
    levels.swap(levels_);
    return true;
}

bool BlockDensities::takeSpectrum(int windowSize, SpectrumMode mode, SpectrumSummary &summary)
{
    if (!spectrumReady_ || windowSize != request_.spectrumWindowSize || mode != request_.spectrumMode)
        return false;
    spectrumReady_ = false;
    std::swap(summary, spectrum_);
    return true;
}

void BlockDensities::forget()
{
    spectrumReady_ = false;
    traceReady_ = false;
    planeReady_ = false;
    levelsReady_ = false;
    // The vectors are kept rather than cleared, so the next compute() reuses their memory.
    traceValueCount_ = 0;
}
