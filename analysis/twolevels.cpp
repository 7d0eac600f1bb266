#include "twolevels.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Bins of the values' range: each value counts as its bin's centre and the two-means' splits
// fall on bin edges, a few ten-thousandths of the range from the exact values, for one pass over
// the values instead of a sort of them.
constexpr int binCount = 4096;

} // namespace

TwoLevels twoLevels(const std::vector<float> &values)
{
    TwoLevels levels;
    if (values.size() < 2)
        return levels;
    // The range of the values that are numbers (a comparison with NaN is false).
    float lowest = std::numeric_limits<float>::infinity(), highest = -lowest;
    for (float v : values) {
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    const double least = lowest, most = highest;
    if (!(most > least) || !std::isfinite(most - least))
        return levels;
    const double perBin = binCount / (most - least);
    const float from = float(least), scale = float(perBin);
    // How many values lie in each bin; each counts as its bin's centre.
    std::vector<qint64> inBin(binCount, 0);
    for (float v : values) {
        if (!(v >= from && v <= float(most)))  // not a number
            continue;
        ++inBin[size_t(std::min(binCount - 1, int((v - from) * scale)))];
    }
    // Counts, sums and sums of squares up to each bin's end.
    std::vector<double> counts(binCount + 1, 0.0), sums(binCount + 1, 0.0), squareSums(binCount + 1, 0.0);
    for (size_t b = 0; b < size_t(binCount); ++b) {
        const double k = double(inBin[b]), centre = least + (double(b) + 0.5) / perBin;
        counts[b + 1] = counts[b] + k;
        sums[b + 1] = sums[b] + k * centre;
        squareSums[b + 1] = squareSums[b] + k * centre * centre;
    }
    const double n = counts.back();
    // The mean of the bin holding the value of this rank.
    const auto atRank = [&](double rank) {
        const size_t b = size_t(std::upper_bound(counts.begin() + 1, counts.end(), rank) - counts.begin());
        const size_t bin = std::min(b, size_t(binCount));
        return (sums[bin] - sums[bin - 1]) / std::max(1.0, counts[bin] - counts[bin - 1]);
    };
    double low = atRank(std::floor(n / 10));
    double high = atRank(n - 1 - std::floor(n / 10));
    if (!(high > low))
        return levels;
    double spread = 0.0;
    for (int pass = 0; pass < 12; ++pass) {
        const double middle = 0.5 * (low + high);
        // The clusters are the bins on either side of the middle.
        const size_t split = size_t(std::clamp(std::ceil((middle - least) * perBin), 0.0, double(binCount)));
        const double below = counts[split], above = n - below;
        if (below <= 0 || above <= 0)
            return levels;
        const double a = sums[split], b = sums.back() - sums[split];
        low = a / below;
        high = b / above;
        // Each side's squared distances from its mean: sum x^2 - (sum x)^2 / count.
        const double squares = (squareSums[split] - a * low) + (squareSums.back() - squareSums[split] - b * high);
        spread = std::sqrt(std::max(0.0, squares) / n);
    }
    levels.low = low;
    levels.high = high;
    levels.spread = spread;
    levels.found = true;
    return levels;
}
