#pragma once

#include "complexsample.h"

#include <QVector>

enum class DetectorMode { Amplitude = 0, Frequency = 1, Phase = 2, Correlation = 3 };

constexpr float frequencyScale = 3000.0f;

// dst gets src.size() entries: dst[n] = |src[n]|.
void computeMagnitude(const SampleBlock &src, QVector<float> &dst);
// dst gets src.size() entries: dst[n] = atan2(im, re) in radians, within [−π, π].
void computePhase(const SampleBlock &src, QVector<float> &dst);
// dst gets src.size() entries: dst[0] = 0, dst[n] = scale · arg(x[n−1] · conj(x[n])), that is
// scale · atan2(im[n−1]·re[n] − im[n]·re[n−1], re[n]·re[n−1] + im[n]·im[n−1]): a rising phase
// (positive frequency) gives negative values.
void computeFrequency(const SampleBlock &src, QVector<float> &dst, float scale);

// The block's trace in one of the block's own modes (Amplitude, Frequency with frequencyScale,
// Phase), as the three functions above give it; Correlation is no trace of the block: dst is
// emptied.
void computeDetectorTrace(const SampleBlock &src, DetectorMode mode, QVector<float> &dst);

// Counts the trace's points per pixel of a width × height picture (row-major, counts resized
// to width·height and cleared). peak = max(|max|, |min|) of the values; half = float(height/2);
// scale = half/peak (1 when peak is 0); step = width/M. Element i lands at
// x = trunc(i·step + 0.5), y = trunc(half − scale·v[i]) and is counted at y·width + x when that
// lies inside the map: y == height (a value of −peak with an even height) is dropped, and
// x == width (M ≥ 2·width) lands in column 0 of the next row.
// Returns peak (0 with no values or no pixels), which overlays drawn over the picture scale by.
float traceDensityCounts(const QVector<float> &values, int width, int height, QVector<int> &counts);
