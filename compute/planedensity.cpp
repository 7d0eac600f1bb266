/*
 * Clears the counts to width × height, then scales from the block's largest component and leaves
 * the counting to density::countPlanePoints.
 */
#include "planedensity.h"

#include "densitymap.h"
#include "vectorops.h"

#include <algorithm>

void planeDensityCounts(const SampleBlock &block, int width, int height, QVector<int> &counts)
{
    const qint64 pixels = qint64(std::max(width, 0)) * std::max(height, 0);
    counts.fill(0, int(pixels));
    if (pixels == 0 || block.isEmpty())
        return;
    const float peak = vec::peakComponent(block.constData(), block.size());
    // Example: a 200 × 100 picture with a peak of 1 gives a scale of 1/45, so the peak lands 45
    // pixels from the centre.
    const float scale = float(double(peak) / (double(std::min(width, height)) * 0.9 * 0.5));
    const float cx = float(width * 0.5);
    const float cy = float(height * 0.5);
    density::countPlanePoints(block.constData(), block.size(), width, height, scale, cx, cy, counts.data());
}
