/*
 * Sizes counts to width × height and sets every cell to zero.
 */
#include "planedensity.h"

void planeDensityCounts(const SampleBlock &, int width, int height, QVector<int> &counts) { counts.fill(0, width * height); }
