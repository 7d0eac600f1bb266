#include "binfloors.h"

#include "framelevels.h"
#include "slidingmedian.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double carrierExcessLevels = 40.0;  // 15 dB in levels of 0.376 dB
constexpr int strongLevels = 8;                  // 3 dB

// The mean over the quantile of an average of `frames` independent exponential powers (a Gamma
// law of that shape), found by bisection on its distribution function.
double meanOverQuantile(double fraction, int frames)
{
    auto below = [&](double x) {
        double term = 1.0, sum = 1.0;
        for (int i = 1; i < frames; ++i) {
            term *= frames * x / i;
            sum += term;
        }
        return 1.0 - std::exp(-frames * x) * sum;
    };
    double lo = 0.0, hi = 1.0;
    for (int step = 0; step < 60; ++step) {
        const double mid = 0.5 * (lo + hi);
        (below(mid) < fraction ? lo : hi) = mid;
    }
    return 1.0 / lo;
}

} // namespace

BinFloors::BinFloors(int _bins, int _rawBase, double fraction, double thresholdDb)
    : bins(_bins), rawBase(_rawBase), meanOfQuantile(meanOverQuantile(fraction, FrameLevels::framesAveraged)),
      thresholdGain(std::pow(10.0, thresholdDb / 10.0)), neighbours(std::max(8, _bins / 16)),
      quantile(size_t(_bins), 0.0), around(size_t(_bins), 0.0), threshold_(size_t(_bins), 255), strong_(size_t(_bins), 255),
      carrierThreshold_(size_t(_bins), 255), carrierStrong_(size_t(_bins), 255), carrier_(size_t(_bins), 0),
      noise_(size_t(_bins), 0.0f)
{
}

int BinFloors::thresholdLevel(double quantileLevel, double mean) const
{
    // The level whose lowest power is nearest the threshold: a cell passes from there.
    const int level = int(std::lround(FrameLevels::continuousRawLevel(float(mean * thresholdGain)))) - rawBase;
    // Never at the floor itself, whatever the rounding: a recording of zeros has nothing in it.
    return std::clamp(std::max(level, int(std::ceil(quantileLevel)) + 1), 0, 255);
}

void BinFloors::update(const LevelQuantiles &quantiles, bool refreshNeighbours)
{
    for (int b = 0; b < bins; ++b)
        quantile[size_t(b)] = quantiles.quantile(b);
    if (refreshNeighbours) {
        slidingMedians(quantile, neighbours, around);
        const int centre = bins / 2;
        for (int b = std::max(0, centre - 1); b <= std::min(bins - 1, centre + 1); ++b)
            around[size_t(b)] = std::numeric_limits<double>::infinity();  // the centre's bins hold no carrier
    }
    carriers = 0;
    for (int b = 0; b < bins; ++b) {
        const double own = quantile[size_t(b)];
        const bool carrier = own > around[size_t(b)] + carrierExcessLevels;
        carriers += carrier;
        const double floor = carrier ? around[size_t(b)] : own;
        const double noise = FrameLevels::powerOfRawLevel(floor + rawBase) * meanOfQuantile;
        noise_[size_t(b)] = float(noise);
        const int ownLevel = thresholdLevel(own, FrameLevels::powerOfRawLevel(own + rawBase) * meanOfQuantile);
        threshold_[size_t(b)] = quint8(ownLevel);
        strong_[size_t(b)] = quint8(std::min(255, ownLevel + strongLevels));
        carrier_[size_t(b)] = carrier;
        const int carrierLevel = carrier ? thresholdLevel(floor, noise) : 255;
        carrierThreshold_[size_t(b)] = quint8(carrierLevel);
        carrierStrong_[size_t(b)] = quint8(std::min(255, carrierLevel + strongLevels));
    }
}
