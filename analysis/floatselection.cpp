#include "floatselection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr int topShift = 21;  // the first digit: sign, exponent and two mantissa bits
constexpr quint32 signBit = 0x80000000u;

// Unsigned keys in the floats' order: negatives reversed below the positives.
quint32 keyOf(float x)
{
    quint32 u;
    std::memcpy(&u, &x, sizeof u);
    return (u & signBit) ? ~u : (u | signBit);
}

float valueOf(quint32 key)
{
    const quint32 u = (key & signBit) ? (key & ~signBit) : ~key;
    float x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// The digit of the bucket that holds rank among counts, rank made relative to that bucket.
template <size_t N>
quint32 bucketOf(const std::array<size_t, N> &counts, size_t &rank)
{
    quint32 digit = 0;
    while (rank >= counts[digit])
        rank -= counts[digit++];
    return digit;
}

// The key of rank among keys [0, n) that all share the top digit, by the two lower digits;
// keys is reordered.
quint32 keyOfRank(quint32 *keys, size_t n, size_t rank)
{
    quint32 key = keys[0] & ~((quint32(1) << topShift) - 1);
    constexpr int shifts[2] = {10, 0};
    constexpr quint32 masks[2] = {0x7FFu, 0x3FFu};
    for (int d = 0; d < 2; ++d) {
        std::array<size_t, 2048> counts{};
        for (size_t i = 0; i < n; ++i)
            ++counts[(keys[i] >> shifts[d]) & masks[d]];
        const quint32 digit = bucketOf(counts, rank);
        key |= digit << shifts[d];
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            if (((keys[i] >> shifts[d]) & masks[d]) == digit)
                keys[kept++] = keys[i];
        }
        n = kept;
    }
    return key;
}

} // namespace

void floatsOfRanks(const float *values, size_t count, size_t lowRank, size_t highRank, float &low, float &high,
                   std::vector<quint32> &candidates)
{
    std::array<size_t, 2048> counts{};
    for (size_t i = 0; i < count; ++i)
        ++counts[keyOf(values[i]) >> topShift];
    size_t lowWithin = lowRank, highWithin = highRank;
    const quint32 lowBucket = bucketOf(counts, lowWithin);
    const quint32 highBucket = bucketOf(counts, highWithin);
    // The two buckets' keys side by side (a shared bucket twice: each search reorders its own).
    const size_t lowCount = counts[lowBucket], highCount = counts[highBucket];
    candidates.resize(lowCount + highCount);
    size_t lows = 0, highs = lowCount;
    for (size_t i = 0; i < count; ++i) {
        const quint32 key = keyOf(values[i]);
        const quint32 bucket = key >> topShift;
        if (bucket == lowBucket)
            candidates[lows++] = key;
        else if (bucket == highBucket)
            candidates[highs++] = key;
    }
    if (highBucket == lowBucket)
        std::copy(candidates.begin(), candidates.begin() + qint64(lowCount), candidates.begin() + qint64(lowCount));
    low = valueOf(keyOfRank(candidates.data(), lowCount, lowWithin));
    high = valueOf(keyOfRank(candidates.data() + lowCount, highCount, highWithin));
}

float valueAtRank(std::vector<float> &values, size_t rank)
{
    // Under a few thousand values a selection by comparisons costs less than the radix's counts.
    constexpr size_t fewest = 4096;
    const bool numbers = std::none_of(values.begin(), values.end(), [](float v) { return std::isnan(v); });
    if (values.size() < fewest || !numbers) {
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(rank), values.end());
        return values[rank];
    }
    std::vector<quint32> candidates;
    float low = 0, high = 0;
    floatsOfRanks(values.data(), values.size(), rank, rank, low, high, candidates);
    return low;
}
