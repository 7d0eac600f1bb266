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
