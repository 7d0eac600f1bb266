#pragma once

#include "complexsample.h"

#include <cstddef>
#include <cstdint>

// The burst detector's per-frame kernels over bytes of level: a level is a power's float exponent
// and the top three bits of its mantissa (bits >> 20, eight steps an octave), less a base.
namespace vec {

// From one transform's output x (n bins in the transform's order): the bin powers re² + im² in
// frequency order (the upper half first) replace those of the frame before in `powers`, and
// levels[k] = the level of 0.5 · (this frame's power + the frame before's) less base, within
// 0 .. 254.
void averagedLevels(const Complex32f *x, float *powers, std::uint8_t *levels, std::ptrdiff_t n, int base);

// The rank-th smallest (from 0) of v[0], v[2], v[4], … below n; rank < (n + 1) / 2. near: where
// it is likely to be (the last frame's), which makes it quicker to find there, whatever it is.
int rankOfEvenBytes(const std::uint8_t *v, std::ptrdiff_t n, int rank, int near = 128);

}  // namespace vec
