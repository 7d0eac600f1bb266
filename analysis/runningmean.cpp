/*
 * Computes centred moving means: running sums are built once in double, and each window's mean is
 * the difference of two sums divided by the number of values it covers, with the window clamped at
 * both ends.
 */
#include "runningmean.h"

#include <algorithm>

std::vector<double> runningSums(const float *values, qint64 count)
{
    std::vector<double> sums(size_t(count + 1));
    double sum = 0.0;
    sums[0] = 0.0;
    for (qint64 k = 0; k < count; ++k) {
        sum += values[k];
        sums[size_t(k + 1)] = sum;
    }
    return sums;
}

void meansFromSums(const std::vector<double> &sums, int window, float *out)
{
    const qint64 n = qint64(sums.size()) - 1;
    const qint64 half = window / 2;
    const auto meanAt = [&](qint64 k) {
        const qint64 a = std::max<qint64>(0, k - half);
        // The window covers k - half up to but not including k - half + window: window 5 at k = 0
        // covers 3 values.
        const qint64 b = std::min(n, k - half + window);
        out[k] = float((sums[size_t(b)] - sums[size_t(a)]) / double(b - a));
    };
    // Where the whole window lies inside, the loop has no bounds to clamp and vectorises.
    const qint64 inFrom = std::min(n, half), inTo = std::max(inFrom, n - window + half + 1);
    for (qint64 k = 0; k < inFrom; ++k)
        meanAt(k);
    const double length = double(window);
    for (qint64 k = inFrom; k < inTo; ++k)
        out[k] = float((sums[size_t(k - half + window)] - sums[size_t(k - half)]) / length);
    for (qint64 k = inTo; k < n; ++k)
        meanAt(k);
}
