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

// Per column b < bins of `rows` rows of `bins` bytes (the first firstRows at first, the rest at
// second): the lowest level l whose count of bytes at or under it exceeds rank, and the counts of
// bytes under l and at l. rank < rows < 65536.
void columnRanks(const std::uint8_t *first, std::ptrdiff_t firstRows, const std::uint8_t *second, std::ptrdiff_t rows,
                 std::ptrdiff_t bins, int rank, std::uint8_t *level, std::uint16_t *below, std::uint16_t *at);

}  // namespace vec
