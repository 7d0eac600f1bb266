#include "bandlevel.h"

#include <algorithm>

namespace {

constexpr double bandFraction = 0.25;  // a tenth is robust to wider bursts but twice as noisy

} // namespace

int bandLevel(const quint8 *levels, int bins)
{
    // Every other bin: neighbours of a Hann-windowed transform share much of their noise, and
    // half the counting costs half. Two tables, so that equal levels in a row do not wait on
    // each other's increments.
    int counts[2][256] = {};
    int lowest = 255;
    int b = 0;
    for (; b + 3 < bins; b += 4) {
        ++counts[0][levels[b]];
        ++counts[1][levels[b + 2]];
        lowest = std::min<int>(lowest, std::min(levels[b], levels[b + 2]));
    }
    for (; b < bins; b += 2) {
        ++counts[0][levels[b]];
        lowest = std::min<int>(lowest, levels[b]);
    }
    const int rank = int(bandFraction * ((bins + 1) / 2));
    int below = 0;
    for (int level = lowest; level < 256; ++level) {
        below += counts[0][level] + counts[1][level];
        if (below > rank)
            return level;
    }
    return 255;
}
