#pragma once

#include "complexsample.h"

#include <QVector>

// Counts the samples per pixel of a width × height I/Q picture (row-major), one scale for both
// axes so the largest component lies 45 % of the smaller side from the centre.
void planeDensityCounts(const SampleBlock &block, int width, int height, QVector<int> &counts);
