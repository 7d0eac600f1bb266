#pragma once

#include "burst.h"
#include "burstregion.h"
#include "complexsample.h"
#include "recording.h"

#include <QString>
#include <atomic>
#include <vector>

// The coarse pass of the burst detector over the time-frequency grid of a recording: frames of
// frameSize samples with no overlap, each bin's noise floor a low quantile of its levels over a
// window of about half a second centred on the frame, cells above floor + threshold joined into
// regions. A recording is scanned in pieces of whole frames (one per core) that read a floor
// window beyond their ends, so every frame sees the floor a single pass would give it; regions
// at the joints are stitched afterwards.
struct BurstScanPlan
{
    Recording recording;
    qint64 samples = 0;          // in the recording
    int frameSize = 256;
    qint64 frames = 0;           // frames covering the samples, the last one padded with zeros
    int floorHalfWindow = 0;     // frames either side of a frame in its floor's window
    int floorStride = 1;         // every floorStride-th frame counts for the floors
    int holdFrames = 0;
    int gapBins = 3;             // a run or a region bridges this many quiet bins (a null of its own spectrum)
    double thresholdDb = 9.0;    // above a bin's mean noise power
    int rawBase = 0;             // FrameLevels' base for this recording
    qint64 minFrames = 1;        // shorter regions are dropped unless at a joint
    double windowEnergy = 0.0;   // Σ w² of the frames' window
    Complex32f offset{0, 0};     // the recording's constant offset (a receiver's DC), from the probe
    bool splitBands = true;      // a region closes as the bursts of its bands apart (bandsplitting.h)

    // Whether a region may be a burst: as long as the minimum, two cells 3 dB above the
    // threshold, cells in three frames or more.
    bool convincing(const BurstRegion &region) const;

    // frames of samples at the settings; rawBase from probe().
    static BurstScanPlan make(const Recording &recording, qint64 samples, const BurstSettings &settings);
    // The level base from a few frames spread over the recording: its noise sits about 72 levels
    // (27 dB) above the bottom of the levels; and its constant offset, the median of the probes'
    // means (a burst in one probe does not move it). False with reason when the file cannot be
    // read.
    bool probe(QString *reason);
};

struct BurstPieceResult
{
    bool read = true;     // false: the file could not be opened (reason)
    QString reason;
    std::vector<BurstRegion> regions;  // ordered by first frame
};

// Scans frames [firstFrame, endFrame) of the plan's recording. framesDone grows by the frames
// scanned; the scan stops early when stop is set.
BurstPieceResult scanBurstPiece(const BurstScanPlan &plan, qint64 firstFrame, qint64 endFrame,
                                std::atomic<qint64> &framesDone, const std::atomic<bool> &stop);

// Joins the regions of consecutive pieces (each ordered by first frame) that continue one
// another across the joint, as one pass would have joined them, and drops regions shorter than
// the plan's minimum. The result is ordered by first frame.
std::vector<BurstRegion> stitchPieces(const BurstScanPlan &plan, std::vector<std::vector<BurstRegion>> pieces);
