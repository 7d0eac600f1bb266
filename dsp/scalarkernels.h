/*
 * Declares the scalar twins in the same groups as the vector headers: complex arithmetic and
 * levels, raw-sample conversion, palette passes, density counts, and averaged levels with a byte
 * rank. The conversions here take no Stores argument and always write with ordinary stores.
 */
#pragma once

#include "complexsample.h"

#include <cstddef>
#include <cstdint>

// The plain scalar twin of every vector kernel: the same contract (see vectorops.h,
// sampleconversion.h, palettekernels.h, densitymap.h), one element at a time, built without
// the vectoriser. Tests compare each kernel with its twin in every dispatch path.
namespace scalar {

void magnitude(const Complex32f *src, float *dst, std::ptrdiff_t n);
void phase(const Complex32f *src, float *dst, std::ptrdiff_t n);
void phaseStep(const Complex32f *src, float *dst, std::ptrdiff_t n, float scale);
void square(Complex32f *v, std::ptrdiff_t n);
float peakComponent(const Complex32f *v, std::ptrdiff_t n);
// sum and peak are accumulated, not reset; the caller seeds them before the first run.
void powerSumPeak(const Complex32f *v, std::ptrdiff_t n, double &sum, float &peak);
void scale(Complex32f *v, std::ptrdiff_t n, float c);
void toDecibels(float *v, std::ptrdiff_t n);
// Both results are 0 when no entry is a number.
void minMax(const float *v, std::ptrdiff_t n, float &minValue, float &maxValue);
void multiplyByWindow(const Complex32f *src, const float *w, Complex32f *dst, std::ptrdiff_t n);
void multiplyConjugate(Complex32f *a, const Complex32f *b, std::ptrdiff_t n);
void multiply(const Complex32f *src, const Complex32f *c, Complex32f *dst, std::ptrdiff_t n);
void multiplyScalar(const Complex32f *src, Complex32f c, Complex32f *dst, std::ptrdiff_t n);
void addDivided(float *sum, const float *v, std::ptrdiff_t n, float divisor);
void keepLarger(float *peak, const float *v, std::ptrdiff_t n);

void int8ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out);
void uint8ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out);
void int16ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out);
void float32ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out);
void conjugate(Complex32f *v, std::ptrdiff_t n);

void levelsToPaletteIndices(const float *v, std::ptrdiff_t n, float lo, float levelMin, float scale,
                            std::uint8_t *out);
void lookUpColours(const std::uint8_t *index, std::ptrdiff_t n, const std::uint32_t *palette, std::uint32_t *out);
void gatherColours(const int *owner, std::ptrdiff_t n, const std::uint32_t *colours, std::uint32_t *out);
void spreadColours(const std::uint32_t *colours, const int *chunkBase, const std::int32_t *lane, std::ptrdiff_t n,
                   std::uint32_t *out);
void fillColumnsRow(const int *tops, std::ptrdiff_t n, int y, std::uint32_t colour, const std::uint32_t *background,
                    std::uint32_t *out);

// The result is never below 0.
int maxCount(const int *counts, std::ptrdiff_t n);
void countsToColours(const int *counts, std::ptrdiff_t n, float factor, const std::uint32_t *palette,
                     std::uint32_t *out);

// powers is read and overwritten: it carries each bin's power from one call to the next.
void averagedLevels(const Complex32f *x, float *powers, std::uint8_t *levels, std::ptrdiff_t n, int base);
// Considers only v[0], v[2], v[4] and so on; rank counts from 0 among them.
int rankOfEvenBytes(const std::uint8_t *v, std::ptrdiff_t n, int rank);

}  // namespace scalar
