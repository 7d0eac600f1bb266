#include "vectorops.h"

#include "kernelmath.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace kernelmath;

namespace vec {

namespace {

TARVIX_KERNEL_BODY void magnitudeBody(const Complex32f *__restrict src, float *__restrict dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        dst[k] = std::sqrt(src[k].re * src[k].re + src[k].im * src[k].im);
}

TARVIX_KERNEL_BODY void phaseBody(const Complex32f *__restrict src, float *__restrict dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        dst[k] = atan2Kernel(src[k].im, src[k].re);
}

TARVIX_KERNEL_BODY void phaseStepBody(const Complex32f *__restrict src, float *__restrict dst, std::ptrdiff_t n,
                                      float scale)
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

TARVIX_KERNEL_BODY void squareBody(Complex32f *__restrict v, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float re = v[k].re;
        const float im = v[k].im;
        v[k].re = re * re - im * im;
        v[k].im = re * im + re * im;
    }
}

TARVIX_KERNEL_BODY float peakComponentBody(const Complex32f *__restrict v, std::ptrdiff_t n)
{
    // The components as one float span, eight at a time in a vector register; a NaN never
    // wins the comparison. An empty block may come as a null pointer, so no member is read.
    const float *f = reinterpret_cast<const float *>(v);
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

// The power pass over components that load() puts into lanes, eight (four samples) at a time:
// their squares summed are the powers summed, and each square plus its neighbour's (I and Q
// swapped within the lanes) is the power of its sample. component(k) gives one for the tail.
template <typename Load, typename Component>
TARVIX_KERNEL_BODY void powerLanes(std::ptrdiff_t n, double &sum, float &peak, Load load, Component component)
{
    const std::ptrdiff_t count = 2 * n;
    constexpr std::ptrdiff_t runComponents = 2 * 4096;
    typedef int LaneIndex __attribute__((vector_size(laneCount * sizeof(int))));
    const LaneIndex swapPairs = {1, 0, 3, 2, 5, 4, 7, 6};
    Lanes peaks = peak - Lanes{};
    double total = 0.0;
    std::ptrdiff_t k = 0;
    while (k + laneCount <= count) {
        const std::ptrdiff_t stop = std::min(count, k + runComponents);
        // Two vectors a step in two independent sums, so the additions' latency overlaps.
        Lanes partial = {};
        Lanes partial2 = {};
        Lanes peaks2 = peaks;
        for (; k + 2 * laneCount <= stop; k += 2 * laneCount) {
            Lanes a, b;
            load(a, k);
            load(b, k + laneCount);
            const Lanes squaresA = a * a;
            const Lanes squaresB = b * b;
            const Lanes powerA = squaresA + __builtin_shuffle(squaresA, swapPairs);
            const Lanes powerB = squaresB + __builtin_shuffle(squaresB, swapPairs);
            partial += squaresA;
            partial2 += squaresB;
            peaks = powerA > peaks ? powerA : peaks;
            peaks2 = powerB > peaks2 ? powerB : peaks2;
        }
        for (; k + laneCount <= stop; k += laneCount) {
            Lanes a;
            load(a, k);
            const Lanes squares = a * a;
            const Lanes power = squares + __builtin_shuffle(squares, swapPairs);
            partial += squares;
            peaks = power > peaks ? power : peaks;
        }
        partial += partial2;
        peaks = peaks2 > peaks ? peaks2 : peaks;
        float runSum = 0.0f;
        for (int j = 0; j < laneCount; ++j)
            runSum += partial[j];
        total += runSum;
    }
    float result = peak;
    for (int j = 0; j < laneCount; ++j)
        result = peaks[j] > result ? peaks[j] : result;
    // The last samples (fewer than a vector): laneCount is even, so k falls on a sample.
    for (; k < count; k += 2) {
        const float re = component(k);
        const float im = component(k + 1);
        const float p = re * re + im * im;
        total += p;
        result = p > result ? p : result;
    }
    sum += total;
    peak = result;
}

TARVIX_KERNEL_BODY void powerSumPeakBody(const Complex32f *__restrict v, std::ptrdiff_t n, double &sum, float &peak)
{
    const float *f = reinterpret_cast<const float *>(v);
    powerLanes(
        n, sum, peak, [f](Lanes &a, std::ptrdiff_t k) { loadLanes(a, f + k); },
        [f](std::ptrdiff_t k) { return f[k]; });
}

// Nothing converted is written: the shorts go from the raw bytes into lanes and are summed there.
TARVIX_KERNEL_BODY void int16PowerSumPeakBody(const char *__restrict raw, std::ptrdiff_t n, double &sum, float &peak)
{
    typedef std::int16_t Shorts __attribute__((vector_size(laneCount * sizeof(std::int16_t))));
    typedef std::int32_t Ints __attribute__((vector_size(laneCount * sizeof(std::int32_t))));
    powerLanes(
        n, sum, peak,
        [raw](Lanes &a, std::ptrdiff_t k) {
            Shorts s;
            std::memcpy(&s, raw + 2 * k, sizeof s);
            a = __builtin_convertvector(__builtin_convertvector(s, Ints), Lanes);
        },
        [raw](std::ptrdiff_t k) {
            std::int16_t c;
            std::memcpy(&c, raw + 2 * k, sizeof c);
            return float(c);
        });
}

#if TARVIX_KERNELS_HAVE_AVX2
// The AVX2 build of the pass above, operation for operation and lane for lane the same (so the
// sums and the peak are those of converting first, bit for bit), written with the instructions:
// the generic form's 16-byte load of eight shorts is lowered there into two half-width sign
// extensions, a shift and an insert per vector, where one sign extension from memory does.
// Eight shorts from anywhere in memory, each as a float.
__attribute__((target("avx2"))) static inline __m256 shortsToLanesAvx2(const char *p)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))));
}

__attribute__((target("avx2"))) static void int16PowerSumPeakAvx2Body(const char *__restrict raw, std::ptrdiff_t n,
                                                                      double &sum, float &peak)
{
    const std::ptrdiff_t count = 2 * n;
    constexpr std::ptrdiff_t runComponents = 2 * 4096;
    __m256 peaks = _mm256_set1_ps(peak);
    double total = 0.0;
    std::ptrdiff_t k = 0;
    while (k + 8 <= count) {
        const std::ptrdiff_t stop = std::min(count, k + runComponents);
        __m256 partial = _mm256_setzero_ps();
        __m256 partial2 = _mm256_setzero_ps();
        __m256 peaks2 = peaks;
        for (; k + 16 <= stop; k += 16) {
            const __m256 a = shortsToLanesAvx2(raw + 2 * k);
            const __m256 b = shortsToLanesAvx2(raw + 2 * (k + 8));
            const __m256 squaresA = _mm256_mul_ps(a, a);
            const __m256 squaresB = _mm256_mul_ps(b, b);
            // I and Q swapped within each pair: the power of each sample in both of its lanes.
            const __m256 powerA = _mm256_add_ps(squaresA, _mm256_permute_ps(squaresA, 0xb1));
            const __m256 powerB = _mm256_add_ps(squaresB, _mm256_permute_ps(squaresB, 0xb1));
            partial = _mm256_add_ps(partial, squaresA);
            partial2 = _mm256_add_ps(partial2, squaresB);
            // max(x, y) is x > y ? x : y, the select of the generic form.
            peaks = _mm256_max_ps(powerA, peaks);
            peaks2 = _mm256_max_ps(powerB, peaks2);
        }
        for (; k + 8 <= stop; k += 8) {
            const __m256 a = shortsToLanesAvx2(raw + 2 * k);
            const __m256 squares = _mm256_mul_ps(a, a);
            const __m256 power = _mm256_add_ps(squares, _mm256_permute_ps(squares, 0xb1));
            partial = _mm256_add_ps(partial, squares);
            peaks = _mm256_max_ps(power, peaks);
        }
        partial = _mm256_add_ps(partial, partial2);
        peaks = _mm256_max_ps(peaks2, peaks);
        alignas(32) float lanes[8];
        _mm256_store_ps(lanes, partial);
        float runSum = 0.0f;
        for (int j = 0; j < 8; ++j)
            runSum += lanes[j];
        total += runSum;
    }
    alignas(32) float peakLanes[8];
    _mm256_store_ps(peakLanes, peaks);
    float result = peak;
    for (int j = 0; j < 8; ++j)
        result = peakLanes[j] > result ? peakLanes[j] : result;
    for (; k < count; k += 2) {
        std::int16_t pair[2];
        std::memcpy(pair, raw + 2 * k, sizeof pair);
        const float re = float(pair[0]);
        const float im = float(pair[1]);
        const float p = re * re + im * im;
        total += p;
        result = p > result ? p : result;
    }
    sum += total;
    peak = result;
}
#endif

TARVIX_KERNEL_BODY void scaleBody(Complex32f *__restrict v, std::ptrdiff_t n, float c)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        v[k].re *= c;
        v[k].im *= c;
    }
}

TARVIX_KERNEL_BODY void toDecibelsBody(float *__restrict v, std::ptrdiff_t n)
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

TARVIX_KERNEL_BODY void minMaxBody(const float *__restrict v, std::ptrdiff_t n, float &minValue, float &maxValue)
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

TARVIX_KERNEL_BODY void multiplyByWindowBody(const Complex32f *src, const float *__restrict w, Complex32f *dst,
                                             std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float re = src[k].re * w[k];
        const float im = src[k].im * w[k];
        dst[k].re = re;
        dst[k].im = im;
    }
}

TARVIX_KERNEL_BODY void multiplyConjugateBody(Complex32f *__restrict a, const Complex32f *__restrict b,
                                              std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float re = a[k].re * b[k].re + a[k].im * b[k].im;
        const float im = a[k].im * b[k].re - a[k].re * b[k].im;
        a[k].re = re;
        a[k].im = im;
    }
}

TARVIX_KERNEL_BODY void multiplyBody(const Complex32f *src, const Complex32f *__restrict c, Complex32f *dst,
                                     std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float re = src[k].re * c[k].re - src[k].im * c[k].im;
        const float im = src[k].re * c[k].im + src[k].im * c[k].re;
        dst[k].re = re;
        dst[k].im = im;
    }
}

TARVIX_KERNEL_BODY void multiplyScalarBody(const Complex32f *src, Complex32f c, Complex32f *dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float re = src[k].re * c.re - src[k].im * c.im;
        const float im = src[k].re * c.im + src[k].im * c.re;
        dst[k].re = re;
        dst[k].im = im;
    }
}

TARVIX_KERNEL_BODY void addDividedBody(float *__restrict sum, const float *__restrict v, std::ptrdiff_t n,
                                       float divisor)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        sum[k] += v[k] / divisor;
}

TARVIX_KERNEL_BODY void keepLargerBody(float *__restrict peak, const float *__restrict v, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        peak[k] = v[k] > peak[k] ? v[k] : peak[k];
}

}  // namespace

TARVIX_DISPATCH(void, magnitude, (const Complex32f *src, float *dst, std::ptrdiff_t n), (src, dst, n))
TARVIX_DISPATCH(void, phase, (const Complex32f *src, float *dst, std::ptrdiff_t n), (src, dst, n))
TARVIX_DISPATCH(void, phaseStep, (const Complex32f *src, float *dst, std::ptrdiff_t n, float scale),
                (src, dst, n, scale))
TARVIX_DISPATCH(void, square, (Complex32f *v, std::ptrdiff_t n), (v, n))
TARVIX_DISPATCH(float, peakComponent, (const Complex32f *v, std::ptrdiff_t n), (v, n))
TARVIX_DISPATCH(void, powerSumPeak, (const Complex32f *v, std::ptrdiff_t n, double &sum, float &peak),
                (v, n, sum, peak))
TARVIX_DISPATCH_SPLIT(void, int16PowerSumPeak, (const char *raw, std::ptrdiff_t n, double &sum, float &peak),
                (raw, n, sum, peak))
TARVIX_DISPATCH(void, scale, (Complex32f *v, std::ptrdiff_t n, float c), (v, n, c))
TARVIX_DISPATCH(void, toDecibels, (float *v, std::ptrdiff_t n), (v, n))
TARVIX_DISPATCH(void, minMax, (const float *v, std::ptrdiff_t n, float &minValue, float &maxValue),
                (v, n, minValue, maxValue))
TARVIX_DISPATCH(void, multiplyByWindow, (const Complex32f *src, const float *w, Complex32f *dst, std::ptrdiff_t n),
                (src, w, dst, n))
TARVIX_DISPATCH(void, multiplyConjugate, (Complex32f *a, const Complex32f *b, std::ptrdiff_t n), (a, b, n))
TARVIX_DISPATCH(void, multiply, (const Complex32f *src, const Complex32f *c, Complex32f *dst, std::ptrdiff_t n),
                (src, c, dst, n))
TARVIX_DISPATCH(void, multiplyScalar, (const Complex32f *src, Complex32f c, Complex32f *dst, std::ptrdiff_t n),
                (src, c, dst, n))
TARVIX_DISPATCH(void, addDivided, (float *sum, const float *v, std::ptrdiff_t n, float divisor), (sum, v, n, divisor))
TARVIX_DISPATCH(void, keepLarger, (float *peak, const float *v, std::ptrdiff_t n), (peak, v, n))

float atan2Scalar(float y, float x) { return atan2Kernel(y, x); }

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

}  // namespace vec
