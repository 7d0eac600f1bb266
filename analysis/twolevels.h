#pragma once

#include <vector>

// The two levels of a two-level signal: the means of its two clusters (two-means, started at the
// tenth and ninetieth percentiles), with the spread within them.
struct TwoLevels
{
    double low = 0.0;
    double high = 0.0;
    double spread = 0.0;  // root-mean-square distance of the values from their cluster's mean
    bool found = false;   // false: fewer than two values, or no two clusters
};

TwoLevels twoLevels(const std::vector<float> &values);
