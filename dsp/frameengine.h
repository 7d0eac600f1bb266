#pragma once

#include "complexsample.h"
#include "windowkind.h"

#include <QVector>

struct FrameSettings
{
    int windowSize = 512;  // W: 128, 256, 512, 1024 or 2048
    WindowKind windowKind = WindowKind::None;
    int powFactor = 1;  // 1, 2, 4 or 8
    bool logMode = false;
};

// The same settings give the same frame data of the same block.
inline bool sameFrameSettings(const FrameSettings &a, const FrameSettings &b)
{
    return a.windowSize == b.windowSize && a.windowKind == b.windowKind && a.powFactor == b.powFactor &&
           a.logMode == b.logMode;
}

// The whole frame computation of one block: Pow (peak scaled to 1400 and squared, once for 2,
// twice for 4, three times for 8; an all-zero block is left unscaled), non-overlapping frames
// of W samples, window, DFT scaled by 1/W, magnitudes, halves swapped so 0 Hz is entry W/2,
// optionally 20·log10 of every positive entry. frameData ends with block.size() entries;
// entries past the last whole frame are set to 0 every time. An empty block leaves frameData
// untouched. The block is only read (with Pow 1 not even copied); the FFT plan comes from the
// plan cache and one frame buffer serves all frames.
void computeFrameData(const SampleBlock &block, QVector<float> &frameData, const FrameSettings &settings);

// The Pow steps.
// Every component times target / (largest |re| or |im|); nothing when that is 0.
void normalizePeak(SampleBlock &samples, float target);
// z → z·z for every sample.
void squareSamples(SampleBlock &samples);
