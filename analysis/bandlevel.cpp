#include "bandlevel.h"

namespace {

constexpr double bandFraction = 0.25;  // a tenth is robust to wider bursts but twice as noisy

} // namespace

int bandLevel(const quint8 *levels, int bins)
{
    int counts[256] = {};
    for (int b = 0; b < bins; ++b)
        ++counts[levels[b]];
    const int rank = int(bandFraction * bins);
    int below = 0;
    for (int level = 0; level < 256; ++level) {
        below += counts[level];
        if (below > rank)
            return level;
    }
    return 255;
}
