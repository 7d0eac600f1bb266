#include "valueatrank.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t sampleSize = 1024;
constexpr size_t smallest = 4 * sampleSize;  // fewer values: partially sorted as they are
// The thresholds lie this many sample ranks either side of the rank's place in the sample: the
// rank falls between them unless the sample is far off, and then the whole is sorted instead.
constexpr size_t margin = 48;

float bySelection(std::vector<float> &values, size_t rank)
{
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(rank), values.end());
    return values[rank];
}

} // namespace

float valueAtRank(std::vector<float> &values, size_t rank)
{
    const size_t n = values.size();
    if (n < smallest)
        return bySelection(values, rank);
    // A sample spread evenly over the values, sorted: its ranks stand for the whole's.
    std::vector<float> sample(sampleSize);
    for (size_t k = 0; k < sampleSize; ++k)
        sample[k] = values[k * (n / sampleSize)];
    if (std::any_of(sample.begin(), sample.end(), [](float v) { return std::isnan(v); }))
        return bySelection(values, rank);
    const size_t at = size_t(double(rank) / double(n) * double(sampleSize));
    const float low = bySelection(sample, at > margin ? at - margin : 0);
    const float high = bySelection(sample, std::min(sampleSize - 1, at + margin));
    // How many lie below low, and between low and high (both kept); a value that is no number
    // lies nowhere, and then the whole is sorted as it is.
    size_t below = 0, inside = 0, above = 0;
    for (float v : values) {
        below += v < low;
        inside += v >= low && v <= high;
        above += v > high;
    }
    if (below + inside + above != n || rank < below || rank >= below + inside)
        return bySelection(values, rank);
    // Every value written, the next one over it unless it is kept: no branch to mispredict.
    std::vector<float> between(inside + 1);
    size_t kept = 0;
    for (float v : values) {
        between[kept] = v;
        kept += v >= low && v <= high;
    }
    between.pop_back();
    return bySelection(between, rank - below);
}
