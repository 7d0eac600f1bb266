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
    double spread = 0.0;
    for (int pass = 0; pass < 12; ++pass) {
        const double middle = 0.5 * (low + high);
        // Sorted values: the clusters are the two sides of the middle.
        const size_t split = size_t(std::lower_bound(sorted.begin(), sorted.end(), float(middle)) - sorted.begin());
        if (split == 0 || split == sorted.size())
            return levels;
        double a = 0.0, b = 0.0;
        for (size_t k = 0; k < split; ++k)
            a += sorted[k];
        for (size_t k = split; k < sorted.size(); ++k)
            b += sorted[k];
        low = a / double(split);
        high = b / double(sorted.size() - split);
        double squares = 0.0;
        for (size_t k = 0; k < sorted.size(); ++k) {
            const double d = sorted[k] - (k < split ? low : high);
            squares += d * d;
        }
        spread = std::sqrt(squares / double(sorted.size()));
    }
    levels.low = low;
    levels.high = high;
    levels.spread = spread;
    levels.found = true;
    return levels;
}
