#pragma once

#include <QtGlobal>
#include <cstddef>
#include <vector>

// The values at two ranks (0-based, ascending) among count floats, those a full sort would put
// there, found by radix on their bits: one pass over them all counting their top 11 bits, one
// gathering those in the two ranks' buckets, then short passes over the gathered ones (a
// selection by comparisons mispredicts a branch on every other value of noisy data).
// lowRank <= highRank < count; the values are not NaN. candidates: room reused between calls.
void floatsOfRanks(const float *values, size_t count, size_t lowRank, size_t highRank, float &low, float &high,
                   std::vector<quint32> &candidates);

// The value of the given rank among values (0: the least), the one a full sort would put there;
// where one of them is no number, the one std::nth_element places there (values then reordered).
// rank < values.size().
float valueAtRank(std::vector<float> &values, size_t rank);
