#include "autocontrast.h"

#include <algorithm>
#include <cmath>
#include <vector>

LevelRange autoContrastRange(const QVector<float> &values)
{
    LevelRange range;
    const int count = values.size();
    if (count == 0)
        return range;
    const float *v = values.constData();

    // The median of a subset is as good a noise floor as the median of all, at a fraction of
    // the cost; the peak must see every value, or a short burst would be missed.
    const int stride = std::max(1, (count + kAutoContrastSamples - 1) / kAutoContrastSamples);
    std::vector<float> subset;
    subset.reserve(size_t(count / stride + 1));
    float peak = -INFINITY;
    for (int i = 0; i < count; ++i) {
        if (v[i] > peak)
            peak = v[i];
    }
    for (int i = 0; i < count; i += stride) {
        if (!std::isnan(v[i]))
            subset.push_back(v[i]);
    }
    if (subset.empty() || !std::isfinite(peak))
        return range;
    auto middle = subset.begin() + std::ptrdiff_t(subset.size() / 2);
    std::nth_element(subset.begin(), middle, subset.end());
    range.levelMin = *middle;
    range.levelMax = peak;
    if (!std::isfinite(range.levelMin)) {
        // More than half the frames silent (−∞ dB): the weakest finite value is the floor.
        float floor = range.levelMax;
        for (float x : subset)
            if (std::isfinite(x) && x < floor)
                floor = x;
        range.levelMin = floor;
    }
    return range;
}
