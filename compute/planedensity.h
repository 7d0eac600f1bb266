#pragma once

#include "complexsample.h"

#include <QVector>

// Counts the samples per pixel of a width × height I/Q picture (row-major, counts resized to
// width·height and cleared), one scale for both axes: peak = the largest |re| or |im|,
// scale = peak / (min(width, height) · 0.45), centre (width/2, height/2); a sample lands at
// x = trunc(re/scale + cx), y = trunc(im/scale + cy) (positive Q below the centre). A block
// whose components are all zero counts every sample at the centre pixel.
void planeDensityCounts(const SampleBlock &block, int width, int height, QVector<int> &counts);
