#pragma once

#include <vector>

// The elementary time of a keyed signal: the largest unit of which its durations are near-whole
// multiples (within 0.28 of a unit, up to 40 units, nine in ten of them), from the shortest
// durations (near the 5th percentile) divided by 1 .. 6, else those near the 10th or the 20th,
// refined by least squares over all the durations that fit. NaN when no unit of at least minimum fits.
double elementaryTime(const std::vector<double> &durations, double minimum = 2.0);
