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

// The whole frame computation of one block: Pow, framing, window, DFT scaled by 1/W, magnitudes,
// halves swapped so 0 Hz is in the middle, optional dB. frameData ends with block.size() entries;
// entries past the last whole frame are 0. An empty block leaves frameData untouched.
void computeFrameData(const SampleBlock &block, QVector<float> &frameData, const FrameSettings &settings);

// The steps, each usable on its own.
void transformFrames(const SampleBlock &samples, QVector<float> &out, int windowSize, WindowKind kind);
void normalizePeak(SampleBlock &samples, float target);
void squareSamples(SampleBlock &samples);
void applyWindow(Complex32f *frame, int windowSize, WindowKind kind);
void swapFrameHalves(QVector<float> &out, int windowSize);
void toDecibels(QVector<float> &out);
