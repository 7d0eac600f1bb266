#pragma once

#include "complexsample.h"

#include <cstddef>

// Raw interleaved I/Q runs into complex floats, without scaling: integers keep their values,
// finite floats are copied bit for bit, and a NaN or an infinity becomes 0, so that it counts as
// no signal wherever samples are summed. With inverted the sign bit of every Q
// is flipped, which conjugates the run. raw is read as little-endian bytes at any alignment;
// raw and out must not overlap. Every routine accepts n == 0 and does nothing then.
namespace vec {

// How the conversions write their output; the values are the same either way. PastCache
// writes with streaming stores, which do not fetch the lines they fill: for a block bigger than
// the cache, whose first samples are gone from it by the time the next pass reads them, it halves
// what the write costs in memory traffic. Not for a run read again while it is still cached.
enum class Stores { Cached, PastCache };

// Signed 8-bit components, two bytes per sample.
void int8ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out,
                   Stores stores = Stores::Cached);

// Unsigned 8-bit components centred on 127.5, the middle of 0..255, so that the DC bin stays
// empty for a silent receiver: value − 127.5, a half-integer and therefore exact in a float.
void uint8ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out,
                    Stores stores = Stores::Cached);

// Signed 16-bit little-endian components, four bytes per sample.
void int16ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out,
                    Stores stores = Stores::Cached);

// 32-bit little-endian float components, eight bytes per sample; NaN and ±Inf become +0 (then
// −0 for an inverted Q, as an integer zero Q becomes).
void float32ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out,
                      Stores stores = Stores::Cached);

// Flips the sign bit of every Q in place.
void conjugate(Complex32f *v, std::ptrdiff_t n);

}  // namespace vec
