#include "carrieredges.h"

#include <algorithm>

namespace {

double medianOf(std::vector<float> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return double(v[v.size() / 2]);
}

// Where the step from noise to carrier lies among e[0, to): the place after which the running
// sum of e less middle is lowest.
size_t stepUp(const std::vector<float> &e, size_t to, double middle)
{
    double sum = 0.0, lowest = 0.0;
    size_t at = 0;
    for (size_t k = 0; k < to; ++k) {
        sum += double(e[k]) - middle;
        if (sum < lowest) {
            lowest = sum;
            at = k + 1;
        }
    }
    return at;
}

// The same from the end: the step down from carrier to noise among e[from, n).
size_t stepDown(const std::vector<float> &e, size_t from, double middle)
{
    double sum = 0.0, lowest = 0.0;
    size_t at = e.size();
    for (size_t k = e.size(); k > from; --k) {
        sum += double(e[k - 1]) - middle;
        if (sum < lowest) {
            lowest = sum;
            at = k - 1;
        }
    }
    return at;
}

} // namespace

void placeCarrierEdges(const std::vector<float> &e, std::vector<char> &mask, size_t shortestStretch, size_t minimumNoise)
{
    const size_t n = std::min(e.size(), mask.size());
    size_t first = 0;
    while (first < n && !mask[first])
        ++first;
    if (first == n)
        return;
    size_t last = n;
    while (last > first && !mask[last - 1])
        --last;
    // The first stretch of carrier at least shortestStretch long ends at firstEnd, the last such
    // begins at lastBegin (a blip of noise above the floor is none); the outermost ones where none is.
    size_t firstEnd = 0, lastBegin = n;
    for (size_t k = first; k < last;) {
        size_t end = k;
        while (end < last && mask[end])
            ++end;
        if (firstEnd == 0 && end > k)
            firstEnd = end;
        if (end - k >= shortestStretch) {
            firstEnd = end;
            break;
        }
        k = end + 1;
    }
    for (size_t k = last; k > first;) {
        size_t begin = k;
        while (begin > first && mask[begin - 1])
            --begin;
        if (lastBegin == n && begin < k)
            lastBegin = begin;
        if (k - begin >= shortestStretch) {
            lastBegin = begin;
            break;
        }
        k = begin > 0 ? begin - 1 : 0;
    }
    std::vector<float> carrier, noise;
    carrier.reserve(last - first);
    for (size_t k = first; k < last; ++k)
        if (mask[k])
            carrier.push_back(e[k]);
    const double on = medianOf(carrier);
    if (first >= minimumNoise) {
        noise.assign(e.begin(), e.begin() + long(first));
        const double middle = 0.5 * (on + medianOf(noise));
        const size_t start = stepUp(e, firstEnd, middle);
        for (size_t k = std::min(start, first); k < std::max(start, first); ++k)
            mask[k] = start < first;
    }
    if (n - last >= minimumNoise) {
        noise.assign(e.begin() + long(last), e.begin() + long(n));
        const double middle = 0.5 * (on + medianOf(noise));
        const size_t end = stepDown(e, lastBegin, middle);
        for (size_t k = std::min(end, last); k < std::max(end, last); ++k)
            mask[k] = end > last;
    }
}
