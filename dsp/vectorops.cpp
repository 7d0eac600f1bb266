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

// The powers of the eight samples from component k on, in sample order (samplePower each).
template <typename Load>
TARVIX_KERNEL_BODY void powersOfEight(Load &load, std::ptrdiff_t k, Lanes &power)
{
    typedef int LaneIndex __attribute__((vector_size(laneCount * sizeof(int))));
    const LaneIndex inPhase = {0, 2, 4, 6, 8, 10, 12, 14};
    const LaneIndex quadrature = {1, 3, 5, 7, 9, 11, 13, 15};
    Lanes a, b;
    load(a, k);
    load(b, k + laneCount);
    const Lanes squaresA = a * a;
    const Lanes squaresB = b * b;
    power = __builtin_shuffle(squaresA, squaresB, inPhase) + __builtin_shuffle(squaresA, squaresB, quadrature);
}

// The power pass over components that load() puts into lanes, sixteen (eight samples) a step.
// Each power is formed once (samplePower), the powers lie in sample order, summed lane by lane
// and kept lane by lane for the peak; a run's lanes are added in order. The AVX2 passes below
// keep the same runs and order, so their sums and peaks are these bit for bit. component(k)
// gives one for the tail.
template <typename Load, typename Component>
TARVIX_KERNEL_BODY void powerLanes(std::ptrdiff_t n, double &sum, float &peak, Load load, Component component)
{
    const std::ptrdiff_t count = 2 * n;
    constexpr std::ptrdiff_t runComponents = 2 * 4096;
    Lanes peaks = peak - Lanes{};
    double total = 0.0;
    std::ptrdiff_t k = 0;
    while (k + 2 * laneCount <= count) {
        const std::ptrdiff_t stop = std::min(count, k + runComponents);
        // Two steps at a time into two sums and two peaks, so that the additions' latency overlaps.
        Lanes partial = {};
        Lanes partial2 = {};
        Lanes peaks2 = peaks;
        for (; k + 4 * laneCount <= stop; k += 4 * laneCount) {
            Lanes power, power2;
            powersOfEight(load, k, power);
            powersOfEight(load, k + 2 * laneCount, power2);
            partial += power;
            partial2 += power2;
            peaks = power > peaks ? power : peaks;
            peaks2 = power2 > peaks2 ? power2 : peaks2;
        }
        for (; k + 2 * laneCount <= stop; k += 2 * laneCount) {
            Lanes power;
            powersOfEight(load, k, power);
            partial += power;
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
    // The last samples (fewer than eight): k falls on a sample.
    for (; k < count; k += 2) {
        const float p = samplePower(component(k), component(k + 1));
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
// The AVX2 builds of the pass above: the same runs, the same powers and the same order of
// addition, so they agree with it and with each other bit for bit. Powers::eight(k) gives the
// powers of the eight samples from component k on, the sample at position p of them in lane
// laneOfPosition[p]; a run's lanes are added by position, as the form above adds its lanes.
// Powers::one(k) gives the power of one sample of the tail.
template <typename Powers>
__attribute__((target("avx2"))) static inline void powerRunsAvx2(std::ptrdiff_t n, double &sum, float &peak,
                                                                 const Powers &powers)
{
    const std::ptrdiff_t count = 2 * n;
    constexpr std::ptrdiff_t runComponents = 2 * 4096;
    __m256 peaks = _mm256_set1_ps(peak);
    double total = 0.0;
    std::ptrdiff_t k = 0;
    while (k + 16 <= count) {
        const std::ptrdiff_t stop = std::min(count, k + runComponents);
        __m256 partial = _mm256_setzero_ps();
        __m256 partial2 = _mm256_setzero_ps();
        __m256 peaks2 = peaks;
        for (; k + 32 <= stop; k += 32) {
            const __m256 p = powers.eight(k);
            const __m256 p2 = powers.eight(k + 16);
            partial = _mm256_add_ps(partial, p);
            partial2 = _mm256_add_ps(partial2, p2);
            // max(x, y) is x > y ? x : y, the select of the form above.
            peaks = _mm256_max_ps(p, peaks);
            peaks2 = _mm256_max_ps(p2, peaks2);
        }
        for (; k + 16 <= stop; k += 16) {
            const __m256 p = powers.eight(k);
            partial = _mm256_add_ps(partial, p);
            peaks = _mm256_max_ps(p, peaks);
        }
        partial = _mm256_add_ps(partial, partial2);
        peaks = _mm256_max_ps(peaks2, peaks);
        alignas(32) float lanes[8];
        _mm256_store_ps(lanes, partial);
        float runSum = 0.0f;
        for (int position = 0; position < 8; ++position)
            runSum += lanes[Powers::laneOfPosition[position]];
        total += runSum;
    }
    alignas(32) float peakLanes[8];
    _mm256_store_ps(peakLanes, peaks);
    float result = peak;
    for (int j = 0; j < 8; ++j)
        result = peakLanes[j] > result ? peakLanes[j] : result;
    for (; k < count; k += 2) {
        const float p = powers.one(k);
        total += p;
        result = p > result ? p : result;
    }
    sum += total;
    peak = result;
}

// Float samples: squared, and I² and Q² of each sample added by one horizontal add, which leaves
// samples 2, 3 and 4, 5 of each eight swapped.
struct FloatPowersAvx2 {
    const float *f;
    static constexpr int laneOfPosition[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    __attribute__((target("avx2"))) __m256 eight(std::ptrdiff_t k) const
    {
        const __m256 a = _mm256_loadu_ps(f + k);
        const __m256 b = _mm256_loadu_ps(f + k + 8);
        return _mm256_hadd_ps(_mm256_mul_ps(a, a), _mm256_mul_ps(b, b));
    }
    float one(std::ptrdiff_t k) const { return samplePower(f[k], f[k + 1]); }
};

// Raw 16-bit pairs: the shorts multiplied and added with themselves, I or Q masked out of one
// side, give I² and Q² of eight samples exactly, in sample order; converted, each is the float
// that squaring the converted sample rounds to, and their sum is samplePower.
struct Int16PowersAvx2 {
    const char *raw;
    static constexpr int laneOfPosition[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    __attribute__((target("avx2"))) __m256 eight(std::ptrdiff_t k) const
    {
        const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(raw + 2 * k));
        const __m256i inPhase = _mm256_set1_epi32(0xffff);
        const __m256i re2 = _mm256_madd_epi16(pairs, _mm256_and_si256(pairs, inPhase));
        const __m256i im2 = _mm256_madd_epi16(pairs, _mm256_andnot_si256(inPhase, pairs));
        return _mm256_add_ps(_mm256_cvtepi32_ps(re2), _mm256_cvtepi32_ps(im2));
    }
    float one(std::ptrdiff_t k) const
    {
        std::int16_t pair[2];
        std::memcpy(pair, raw + 2 * k, sizeof pair);
        return samplePower(float(pair[0]), float(pair[1]));
    }
};

__attribute__((target("avx2"))) static void powerSumPeakAvx2Body(const Complex32f *__restrict v, std::ptrdiff_t n,
                                                                 double &sum, float &peak)
{
    powerRunsAvx2(n, sum, peak, FloatPowersAvx2{reinterpret_cast<const float *>(v)});
}

__attribute__((target("avx2"))) static void int16PowerSumPeakAvx2Body(const char *__restrict raw, std::ptrdiff_t n,
                                                                      double &sum, float &peak)
{
    powerRunsAvx2(n, sum, peak, Int16PowersAvx2{raw});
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
TARVIX_DISPATCH_SPLIT(void, powerSumPeak, (const Complex32f *v, std::ptrdiff_t n, double &sum, float &peak),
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
