#pragma once

#include "complexsample.h"

#include <QVector>

enum class DetectorMode { Amplitude = 0, Frequency = 1, Phase = 2, Correlation = 3 };

constexpr float frequencyScale = 3000.0f;

void computeMagnitude(const SampleBlock &src, QVector<float> &dst);
void computePhase(const SampleBlock &src, QVector<float> &dst);
// dst[0] = 0, dst[n] = scale · arg(x[n-1] · conj(x[n]))
void computeFrequency(const SampleBlock &src, QVector<float> &dst, float scale);

// Counts the trace's points per pixel of a width × height picture (row-major), scaled so the
// largest magnitude reaches half the height; see the detector for the placement rules.
void traceDensityCounts(const QVector<float> &values, int width, int height, QVector<int> &counts);
