#pragma once

#include <vector>

// The two levels of a two-level signal: the means of its two clusters (two-means, started at the
// tenth and ninetieth percentiles), with the spread within them; both taken from a fine histogram
// of the values (4096 bins over their range), so each is a pass over them rather than a sort.
struct TwoLevels
{
    double low = 0.0;
    double high = 0.0;
    double spread = 0.0;  // root-mean-square distance of the values from their cluster's mean
    bool found = false;   // false: fewer than two values, or no two clusters
};

TwoLevels twoLevels(const std::vector<float> &values);
