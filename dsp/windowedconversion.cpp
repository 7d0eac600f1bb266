#include "windowedconversion.h"

#include "kerneldispatch.h"

#if TARVIX_KERNELS_HAVE_AVX2
#include <immintrin.h>
#endif

namespace vec {

namespace {

// A component less its centre, then times the window: the two roundings of converting and
// windowing apart (the difference is exact, so nothing for a fused multiply-add to take).
template <typename Component>
TARVIX_KERNEL_BODY void windowedBody(const char *__restrict raw, const float *__restrict window, std::ptrdiff_t n,
                                     Complex32f *__restrict out, float centre)
{
    const auto *in = reinterpret_cast<const Component *>(raw);
    float *f = reinterpret_cast<float *>(out);
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        f[2 * k] = (float(in[2 * k]) - centre) * window[k];
        f[2 * k + 1] = (float(in[2 * k + 1]) - centre) * window[k];
    }
}

TARVIX_KERNEL_BODY void uint8WindowedBody(const char *raw, const float *window, std::ptrdiff_t n, Complex32f *out)
{
    windowedBody<unsigned char>(raw, window, n, out, 127.5f);
}

TARVIX_KERNEL_BODY void int8WindowedBody(const char *raw, const float *window, std::ptrdiff_t n, Complex32f *out)
{
    windowedBody<signed char>(raw, window, n, out, 0.0f);
}

#if TARVIX_KERNELS_HAVE_AVX2

// Eight samples at a time: sixteen bytes widened to two vectors of four samples, each times its
// window weights, doubled to stand beside both components.
template <bool isSigned>
__attribute__((target("avx2"))) void windowedAvx2(const char *__restrict raw, const float *__restrict window,
                                                  std::ptrdiff_t n, Complex32f *__restrict out, float centre)
{
    const __m256 centres = _mm256_set1_ps(centre);
    float *f = reinterpret_cast<float *>(out);
    std::ptrdiff_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 2 * k));
        const __m128i upper = _mm_srli_si128(bytes, 8);
        const __m256i lo = isSigned ? _mm256_cvtepi8_epi32(bytes) : _mm256_cvtepu8_epi32(bytes);
        const __m256i hi = isSigned ? _mm256_cvtepi8_epi32(upper) : _mm256_cvtepu8_epi32(upper);
        const __m256 w = _mm256_loadu_ps(window + k);
        const __m256 w01 = _mm256_unpacklo_ps(w, w);  // w0 w0 w1 w1 | w4 w4 w5 w5
        const __m256 w23 = _mm256_unpackhi_ps(w, w);  // w2 w2 w3 w3 | w6 w6 w7 w7
        const __m256 wLo = _mm256_permute2f128_ps(w01, w23, 0x20);
        const __m256 wHi = _mm256_permute2f128_ps(w01, w23, 0x31);
        _mm256_storeu_ps(f + 2 * k, _mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(lo), centres), wLo));
        _mm256_storeu_ps(f + 2 * k + 8, _mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(hi), centres), wHi));
    }
    if (isSigned)
        windowedBody<signed char>(raw + 2 * k, window + k, n - k, out + k, centre);
    else
        windowedBody<unsigned char>(raw + 2 * k, window + k, n - k, out + k, centre);
}

__attribute__((target("avx2"))) void uint8WindowedAvx2Body(const char *raw, const float *window, std::ptrdiff_t n,
                                                           Complex32f *out)
{
    windowedAvx2<false>(raw, window, n, out, 127.5f);
}

__attribute__((target("avx2"))) void int8WindowedAvx2Body(const char *raw, const float *window, std::ptrdiff_t n,
                                                          Complex32f *out)
{
    windowedAvx2<true>(raw, window, n, out, 0.0f);
}

#endif

}  // namespace

TARVIX_DISPATCH_SPLIT(void, uint8Windowed, (const char *raw, const float *window, std::ptrdiff_t n, Complex32f *out),
                      (raw, window, n, out))
TARVIX_DISPATCH_SPLIT(void, int8Windowed, (const char *raw, const float *window, std::ptrdiff_t n, Complex32f *out),
                      (raw, window, n, out))

}  // namespace vec
