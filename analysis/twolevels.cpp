#include "twolevels.h"

#include <algorithm>
#include <cmath>

TwoLevels twoLevels(const std::vector<float> &values)
{
    TwoLevels levels;
    if (values.size() < 2)
        return levels;
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    double low = sorted[sorted.size() / 10];
    double high = sorted[sorted.size() - 1 - sorted.size() / 10];
    if (!(high > low))
        return levels;
    // Sums of the sorted values and their squares up to each index: each pass of the two-means
    // is then a search and a few sums, not three walks over every value.
    std::vector<double> sums(sorted.size() + 1, 0.0), squareSums(sorted.size() + 1, 0.0);
    for (size_t k = 0; k < sorted.size(); ++k) {
        sums[k + 1] = sums[k] + sorted[k];
        squareSums[k + 1] = squareSums[k] + double(sorted[k]) * sorted[k];
    }
    const double n = double(sorted.size());
    double spread = 0.0;
    for (int pass = 0; pass < 12; ++pass) {
        const double middle = 0.5 * (low + high);
        // Sorted values: the clusters are the two sides of the middle.
        const size_t split = size_t(std::lower_bound(sorted.begin(), sorted.end(), float(middle)) - sorted.begin());
        if (split == 0 || split == sorted.size())
            return levels;
        const double below = double(split), above = n - below;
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
