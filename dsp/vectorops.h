#pragma once

#include "complexsample.h"
#include "windowkind.h"

#include <cstddef>

// Whole-vector primitives over raw spans. Every routine accepts n == 0 and does nothing then.
// The kernels are built for the baseline and for AVX2 and picked at run time (kerneldispatch.h),
// so one binary runs everywhere and fast where it can; each has a scalar twin in scalarkernels.h.
namespace vec {

// dst[k] = |src[k]| = sqrt(re² + im²)
void magnitude(const Complex32f *src, float *dst, std::ptrdiff_t n);

// dst[k] = atan2(im, re) in radians, within [-π, π], signed zeros treated as atan2 does.
void phase(const Complex32f *src, float *dst, std::ptrdiff_t n);

// The scalar form of phase()'s atan2 approximation (a few units in the last place), for single
// values and tests.
float atan2Scalar(float y, float x);

// dst[0] = 0; dst[k] = scale · atan2(im[k-1]·re[k] − im[k]·re[k-1], re[k]·re[k-1] + im[k]·im[k-1]):
// the negative phase step from sample k-1 to sample k, scaled.
void phaseStep(const Complex32f *src, float *dst, std::ptrdiff_t n, float scale);

// z = z · z in place.
void square(Complex32f *v, std::ptrdiff_t n);

// Largest |re| or |im| over the span; 0 for an empty span. NaN components are ignored.
float peakComponent(const Complex32f *v, std::ptrdiff_t n);

// Every component times c, in place.
void scale(Complex32f *v, std::ptrdiff_t n, float c);

// v[k] = 20·log10(v[k]) where v[k] > 0; other entries are left as they are.
void toDecibels(float *v, std::ptrdiff_t n);

// The power |x|² of each sample: sum += Σ |x|² (partial sums in float over runs of at most 4096
// samples, added in double) and peak = the largest |x|² if it exceeds peak (a NaN never wins).
void powerSumPeak(const Complex32f *v, std::ptrdiff_t n, double &sum, float &peak);

// The same straight from raw signed 16-bit little-endian I/Q pairs (four bytes per sample, any
// alignment), with the arithmetic of converting them first: the same sum and peak.
void int16PowerSumPeak(const char *raw, std::ptrdiff_t n, double &sum, float &peak);

// Smallest and largest value; both 0 for an empty span. NaN values are ignored.
void minMax(const float *v, std::ptrdiff_t n, float &minValue, float &maxValue);

// sum[k] += v[k] / divisor: one frame's share of a mean over frames.
void addDivided(float *sum, const float *v, std::ptrdiff_t n, float divisor);

// peak[k] = v[k] if v[k] > peak[k]: a running maximum over frames (a NaN in v never wins).
void keepLarger(float *peak, const float *v, std::ptrdiff_t n);

// Arithmetic mean (accumulated in double); 0 for an empty span.
float mean(const float *v, std::ptrdiff_t n);

// Fills w[0..n-1] with the window of length n, t = k/(n − 1) (t = 0 for n == 1):
// None 1; Hamming 0.54 − 0.46·cos 2πt; Hann 0.5 − 0.5·cos 2πt; Bartlett 1 − |2t − 1|;
// Blackman 0.42 − 0.5·cos 2πt + 0.08·cos 4πt. Computed in double, stored as float.
void windowCoefficients(WindowKind kind, float *w, std::ptrdiff_t n);

// dst[k] = src[k] · w[k] (both parts); dst may equal src.
void multiplyByWindow(const Complex32f *src, const float *w, Complex32f *dst, std::ptrdiff_t n);

// a[k] = a[k] · conj(b[k])
void multiplyConjugate(Complex32f *a, const Complex32f *b, std::ptrdiff_t n);

// dst[k] = src[k] · c[k] (complex), in place when dst == src.
void multiply(const Complex32f *src, const Complex32f *c, Complex32f *dst, std::ptrdiff_t n);

// dst[k] = src[k] · c for one complex c, in place when dst == src.
void multiplyScalar(const Complex32f *src, Complex32f c, Complex32f *dst, std::ptrdiff_t n);

}  // namespace vec
