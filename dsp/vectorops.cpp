#include "vectorops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The kernels below are built twice, for AVX2 and for the baseline, and the loader picks one.
// Under the sanitizers the plain build is used so the reports point at ordinary functions.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__clang__)
#define TARVIX_VECTOR_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define TARVIX_VECTOR_KERNEL
#endif

namespace {

// The multiples of π/4 as a float plus the float-sized rest, so adding them to the small
// angle loses nothing of the constant's own rounding.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kPiLo = float(3.14159265358979323846 - double(kPi));
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kHalfPiLo = float(1.57079632679489661923 - double(kHalfPi));
constexpr float kQuarterPi = 0.78539816339744830962f;
constexpr float kQuarterPiLo = float(0.78539816339744830962 - double(kQuarterPi));
constexpr float kTanEighthPi = 0.41421356237309504880f;

// atan2 without branches so that a loop of it vectorises. The octant is found from |x| and |y|;
// the remaining angle (|t| ≤ tan π/8) goes through the minimax polynomial of Cephes' atanf,
// which is good to about one unit in the last place of a float.
inline float atan2Kernel(float y, float x)
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float mn = std::min(ax, ay);
    const float mx = std::max(ax, ay);
    const bool upper = mn > kTanEighthPi * mx;
    const float num = upper ? mn - mx : mn;
    float den = upper ? mn + mx : mx;
    den = den == 0.0f ? 1.0f : den;
    const float t = num / den;
    const float z = t * t;
    float r = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * t + t;
    r = upper ? (r + kQuarterPiLo) + kQuarterPi : r;
    r = ay > ax ? (kHalfPiLo - r) + kHalfPi : r;
    r = std::copysign(1.0f, x) < 0.0f ? (kPiLo - r) + kPi : r;
    return std::copysign(r, y);
}

// Natural logarithm after Cephes' logf: split off the binary exponent, fold the mantissa to
// [√½, √2) and evaluate a polynomial in m − 1. Only called for finite positive values.
inline float logKernel(float v)
{
    const bool tiny = v < 1.17549435e-38f;  // subnormal: lift into the normal range first
    v = tiny ? v * 33554432.0f : v;
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int e = int((bits >> 23) & 0xffu) - 126 - (tiny ? 25 : 0);
    bits = (bits & 0x007fffffu) | 0x3f000000u;
    float m;
    std::memcpy(&m, &bits, sizeof m);  // m in [0.5, 1)
    const bool low = m < 0.707106781186547524f;
    e = low ? e - 1 : e;
    const float x = low ? m + m - 1.0f : m - 1.0f;
    const float z = x * x;
    float p = 7.0376836292e-2f;
    p = p * x - 1.1514610310e-1f;
    p = p * x + 1.1676998740e-1f;
    p = p * x - 1.2420140846e-1f;
    p = p * x + 1.4249322787e-1f;
    p = p * x - 1.6668057665e-1f;
    p = p * x + 2.0000714765e-1f;
    p = p * x - 2.4999993993e-1f;
    p = p * x + 3.3333331174e-1f;
    const float fe = float(e);
    float r = p * x * z;
    r += -2.12194440e-4f * fe;
    r += -0.5f * z;
    r = x + r;
    r += 0.693359375f * fe;
    return r;
}

// Eight floats in one vector value (two SSE registers on the baseline, one AVX register in the
// AVX2 build); comparisons and selects on it work lane by lane.
constexpr int laneCount = 8;
typedef float Lanes __attribute__((vector_size(laneCount * sizeof(float))));

// Filled through a reference: a vector value crossing a function boundary by value would
// tie the baseline and the AVX2 builds to different calling conventions.
inline void loadLanes(Lanes &a, const float *p) { std::memcpy(&a, p, sizeof a); }

}  // namespace

namespace vec {

TARVIX_VECTOR_KERNEL
void magnitude(const Complex32f *__restrict src, float *__restrict dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        dst[k] = std::sqrt(src[k].re * src[k].re + src[k].im * src[k].im);
}

TARVIX_VECTOR_KERNEL
void phase(const Complex32f *__restrict src, float *__restrict dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        dst[k] = atan2Kernel(src[k].im, src[k].re);
}

TARVIX_VECTOR_KERNEL
void atan2(const float *__restrict y, const float *__restrict x, float *__restrict dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        dst[k] = atan2Kernel(y[k], x[k]);
}

float atan2Scalar(float y, float x) { return atan2Kernel(y, x); }

TARVIX_VECTOR_KERNEL
void phaseStep(const Complex32f *__restrict src, float *__restrict dst, std::ptrdiff_t n, float scale)
{
    if (n <= 0)
        return;
    dst[0] = 0.0f;
    for (std::ptrdiff_t k = 1; k < n; ++k) {
        const float c = src[k - 1].im * src[k].re - src[k].im * src[k - 1].re;
        const float d = src[k].re * src[k - 1].re + src[k].im * src[k - 1].im;
        dst[k] = scale * atan2Kernel(c, d);
    }
}

TARVIX_VECTOR_KERNEL
void square(Complex32f *__restrict v, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float re = v[k].re;
        const float im = v[k].im;
        v[k].re = re * re - im * im;
        v[k].im = re * im + re * im;
    }
}

TARVIX_VECTOR_KERNEL
float peakComponent(const Complex32f *__restrict v, std::ptrdiff_t n)
{
    // The components as one float span, eight at a time in a vector register; a NaN never
    // wins the comparison.
    const float *f = &v[0].re;
    const std::ptrdiff_t count = 2 * n;
    Lanes peak = {};
    std::ptrdiff_t k = 0;
    for (; k + laneCount <= count; k += laneCount) {
        Lanes a;
        loadLanes(a, f + k);
        peak = a > peak ? a : peak;
        peak = -a > peak ? -a : peak;
    }
    float result = 0.0f;
    for (int j = 0; j < laneCount; ++j)
        result = peak[j] > result ? peak[j] : result;
    for (; k < count; ++k) {
        const float a = std::fabs(f[k]);
        result = a > result ? a : result;
    }
    return result;
}

TARVIX_VECTOR_KERNEL
void scale(Complex32f *__restrict v, std::ptrdiff_t n, float c)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        v[k].re *= c;
        v[k].im *= c;
    }
}

TARVIX_VECTOR_KERNEL
void toDecibels(float *__restrict v, std::ptrdiff_t n)
{
    constexpr float twentyOverLn10 = 8.68588963806503655302f;
    constexpr float infinity = __builtin_inff();
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float x = v[k];
        const bool finitePositive = x > 0.0f && x < infinity;
        const float db = twentyOverLn10 * logKernel(finitePositive ? x : 1.0f);
        v[k] = finitePositive ? db : x;
    }
}

TARVIX_VECTOR_KERNEL
void minMax(const float *__restrict v, std::ptrdiff_t n, float &minValue, float &maxValue)
{
    // Start from the first value that is a number so NaN never wins a comparison.
    std::ptrdiff_t first = 0;
    while (first < n && std::isnan(v[first]))
        ++first;
    if (first == n) {
        minValue = 0.0f;
        maxValue = 0.0f;
        return;
    }
    float lo = v[first];
    float hi = v[first];
    Lanes los = lo - Lanes{};
    Lanes his = hi - Lanes{};
    std::ptrdiff_t k = first + 1;
    for (; k + laneCount <= n; k += laneCount) {
        Lanes a;
        loadLanes(a, v + k);
        los = a < los ? a : los;
        his = a > his ? a : his;
    }
    for (int j = 0; j < laneCount; ++j) {
        lo = los[j] < lo ? los[j] : lo;
        hi = his[j] > hi ? his[j] : hi;
    }
    for (; k < n; ++k) {
        lo = v[k] < lo ? v[k] : lo;
        hi = v[k] > hi ? v[k] : hi;
    }
    minValue = lo;
    maxValue = hi;
}

float mean(const float *v, std::ptrdiff_t n)
{
    if (n <= 0)
        return 0.0f;
    // Four partial sums keep the dependency chain short; double keeps long blocks exact enough.
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    std::ptrdiff_t k = 0;
    for (; k + 4 <= n; k += 4) {
        s0 += v[k];
        s1 += v[k + 1];
        s2 += v[k + 2];
        s3 += v[k + 3];
    }
    for (; k < n; ++k)
        s0 += v[k];
    return float((s0 + s1 + s2 + s3) / double(n));
}

void windowCoefficients(WindowKind kind, float *w, std::ptrdiff_t n)
{
    const double pi = 3.14159265358979323846;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const double t = n > 1 ? double(k) / double(n - 1) : 0.0;
        double value = 1.0;
        switch (kind) {
        case WindowKind::None: value = 1.0; break;
        case WindowKind::Hamming: value = 0.54 - 0.46 * std::cos(2.0 * pi * t); break;
        case WindowKind::Hann: value = 0.5 - 0.5 * std::cos(2.0 * pi * t); break;
        case WindowKind::Bartlett: value = 1.0 - std::fabs(2.0 * t - 1.0); break;
        case WindowKind::Blackman:
            value = 0.42 - 0.5 * std::cos(2.0 * pi * t) + 0.08 * std::cos(4.0 * pi * t);
            break;
        }
        w[k] = float(value);
    }
}

TARVIX_VECTOR_KERNEL
void multiplyByWindow(const Complex32f *src, const float *__restrict w, Complex32f *dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float re = src[k].re * w[k];
        const float im = src[k].im * w[k];
        dst[k].re = re;
        dst[k].im = im;
    }
}

TARVIX_VECTOR_KERNEL
void multiplyConjugate(Complex32f *__restrict a, const Complex32f *__restrict b, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float re = a[k].re * b[k].re + a[k].im * b[k].im;
        const float im = a[k].im * b[k].re - a[k].re * b[k].im;
        a[k].re = re;
        a[k].im = im;
    }
}

TARVIX_VECTOR_KERNEL
void multiply(const Complex32f *src, const Complex32f *__restrict c, Complex32f *dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float re = src[k].re * c[k].re - src[k].im * c[k].im;
        const float im = src[k].re * c[k].im + src[k].im * c[k].re;
        dst[k].re = re;
        dst[k].im = im;
    }
}

TARVIX_VECTOR_KERNEL
void multiplyScalar(const Complex32f *src, Complex32f c, Complex32f *dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float re = src[k].re * c.re - src[k].im * c.im;
        const float im = src[k].re * c.im + src[k].im * c.re;
        dst[k].re = re;
        dst[k].im = im;
    }
}

}  // namespace vec
