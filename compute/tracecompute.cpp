/*
 * Turns a block of complex samples into one float per sample in the chosen detector mode, and
 * counts a trace's points per pixel for the density picture. Each compute function sizes dst to
 * the block before a vector kernel fills it, so dst's storage is reused across calls.
 * traceDensityCounts derives the vertical scale from the trace's extremes and leaves placing each
 * point to the density kernel.
 */
#include "tracecompute.h"

#include "densitymap.h"
#include "vectorops.h"

#include <algorithm>
#include <cmath>

namespace {

void sizeLike(const SampleBlock &src, QVector<float> &dst)
{
    // Resizing only when the length changes keeps the existing allocation for equal-sized blocks.
    if (dst.size() != src.size())
        dst.resize(src.size());
}

}  // namespace

void computeMagnitude(const SampleBlock &src, QVector<float> &dst)
{
    sizeLike(src, dst);
    // An empty block leaves dst empty and the kernel is never called.
    if (!src.isEmpty())
        vec::magnitude(src.constData(), dst.data(), src.size());
}

void computePhase(const SampleBlock &src, QVector<float> &dst)
{
    sizeLike(src, dst);
    if (!src.isEmpty())
        vec::phase(src.constData(), dst.data(), src.size());
}

void computeFrequency(const SampleBlock &src, QVector<float> &dst, float scale)
{
    sizeLike(src, dst);
    if (!src.isEmpty())
        vec::phaseStep(src.constData(), dst.data(), src.size(), scale);
}

void computeDetectorTrace(const SampleBlock &src, DetectorMode mode, QVector<float> &dst)
{
    switch (mode) {
    case DetectorMode::Amplitude:
        computeMagnitude(src, dst);
        return;
    case DetectorMode::Frequency:
        computeFrequency(src, dst, frequencyScale);
        return;
    case DetectorMode::Phase:
        computePhase(src, dst);
        return;
    case DetectorMode::Correlation:
        dst.clear();
        return;
    }
}

float traceDensityCounts(const QVector<float> &values, int width, int height, QVector<int> &counts)
{
    const qint64 pixels = qint64(std::max(width, 0)) * std::max(height, 0);
    counts.fill(0, int(pixels));
    if (pixels == 0 || values.isEmpty())
        return 0.0f;
    float lo = 0.0f;
    float hi = 0.0f;
    vec::minMax(values.constData(), values.size(), lo, hi);
    const float peak = std::max(std::fabs(hi), std::fabs(lo));
    const float half = float(height / 2);
    // For example, height 101 gives half 50; with peak 2 the scale is 25, so +peak lands on row 0
    // and −peak on row 100.
    const float scale = peak == 0.0f ? 1.0f : float(double(half) / double(peak));
    const float step = float(width) / float(values.size());
    density::countTracePoints(values.constData(), values.size(), width, height, half, scale, step, counts.data());
    return peak;
}
