#pragma once

#include "complexsample.h"

#include <cstddef>

// Raw interleaved I/Q runs into complex floats, without scaling: integers keep their values,
// floats are copied bit for bit (NaN payloads included). With inverted the sign bit of every Q
// is flipped, which conjugates the run. raw is read as little-endian bytes at any alignment;
// raw and out must not overlap. Every routine accepts n == 0 and does nothing then.
namespace vec {

// Signed 8-bit components, two bytes per sample.
void int8ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out);

// Unsigned 8-bit components centred on 127.5, the middle of 0..255, so that the DC bin stays
// empty for a silent receiver: value − 127.5, a half-integer and therefore exact in a float.
void uint8ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out);

// Signed 16-bit little-endian components, four bytes per sample.
void int16ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out);

// 32-bit little-endian float components, eight bytes per sample.
void float32ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out);

// Flips the sign bit of every Q in place.
void conjugate(Complex32f *v, std::ptrdiff_t n);

}  // namespace vec
