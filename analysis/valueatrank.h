#pragma once

#include <cstddef>
#include <vector>

// The value of the given rank among values (0: the least), the one std::nth_element would place
// there, found mostly in one pass: thresholds read off a sorted sample of the values cut out the
// few that can hold the rank, and only those are partially sorted. values may be reordered;
// rank must be less than their count.
float valueAtRank(std::vector<float> &values, size_t rank);
