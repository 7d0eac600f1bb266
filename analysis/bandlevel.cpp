#include "bandlevel.h"

#include "levelkernels.h"

namespace {

constexpr double bandFraction = 0.25;  // a tenth is robust to wider bursts but twice as noisy

} // namespace

int bandLevel(const quint8 *levels, int bins, int near)
{
    // Every other bin: neighbours of a Hann-windowed transform share much of their noise, and
    // half the counting costs half.
    if (bins <= 0)
        return 255;
    const int rank = int(bandFraction * ((bins + 1) / 2));
    return vec::rankOfEvenBytes(levels, bins, rank, near);
}
