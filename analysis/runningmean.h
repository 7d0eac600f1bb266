#pragma once

#include <QtGlobal>
#include <vector>

// Centred moving means from running sums: the sums of a signal made once serve every window
// length, each mean then a pass over them.

// sums[k] is the sum of the first k values (in double, added in order).
std::vector<double> runningSums(const float *values, qint64 count);

// The mean of the values over window samples centred on each (fewer at the ends), from their
// running sums (count + 1 of them), into out (count values).
void meansFromSums(const std::vector<double> &sums, int window, float *out);
