/*
 * Computes sliding medians by keeping a sorted window that gains and loses one value per step.
 */
#include "slidingmedian.h"

#include <algorithm>

void slidingMedians(const std::vector<double> &values, int halfWidth, std::vector<double> &medians)
{
    const int n = int(values.size());
    medians.resize(values.size());
    if (n == 0)
        return;
    // The first window holds elements 0 to halfWidth.
    std::vector<double> window(values.begin(), values.begin() + std::min(n, halfWidth + 1));
    std::sort(window.begin(), window.end());
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            const int leaving = i - halfWidth - 1;
            if (leaving >= 0)
                window.erase(std::lower_bound(window.begin(), window.end(), values[size_t(leaving)]));
            const int entering = i + halfWidth;
            if (entering < n)
                window.insert(std::upper_bound(window.begin(), window.end(), values[size_t(entering)]),
                              values[size_t(entering)]);
        }
        // For an even size this takes the upper middle: size 4 gives index 2.
        medians[size_t(i)] = window[window.size() / 2];
    }
}
