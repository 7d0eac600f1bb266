#pragma once

#include "complexsample.h"

#include <cstddef>

// Raw 8-bit I/Q runs converted and windowed in one pass, for frames on their way to a transform:
// out[k] = the sample as the conversions of sampleconversion.h give it (not inverted) times
// window[k], the same floats as converting and then multiplying by the window, without the
// converted run stored and read again. raw and out must not overlap.
namespace vec {

// Unsigned components centred on 127.5, as uint8ToComplex.
void uint8Windowed(const char *raw, const float *window, std::ptrdiff_t n, Complex32f *out);

// Signed components, as int8ToComplex.
void int8Windowed(const char *raw, const float *window, std::ptrdiff_t n, Complex32f *out);

}  // namespace vec
