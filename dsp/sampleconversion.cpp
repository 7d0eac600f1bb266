#include "sampleconversion.h"

#include "kerneldispatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(sizeof(Complex32f) == 2 * sizeof(float), "a block is a plain run of I, Q floats");

// x86-64 is little-endian, so the file's byte order is the register's; a big-endian machine
// would need a byte swap in the 16- and 32-bit loads below.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the loads take the file's byte order as it is");

namespace vec {

namespace {

constexpr std::uint32_t signBit = 0x80000000u;

// The Q sign is flipped as a bit pattern, so that -0.0 and NaN come out exactly as a negation
// of the stored value would.
TARVIX_KERNEL_BODY void flipQBody(float *__restrict f, std::ptrdiff_t n, std::uint32_t flip)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        std::uint32_t bits;
        std::memcpy(&bits, f + 2 * k + 1, sizeof bits);
        bits ^= flip;
        std::memcpy(f + 2 * k + 1, &bits, sizeof bits);
    }
}

TARVIX_KERNEL_BODY void int8ToComplexBody(const char *__restrict raw, std::ptrdiff_t n, bool inverted,
                                          Complex32f *__restrict out, Stores = Stores::Cached)
{
    const auto *in = reinterpret_cast<const signed char *>(raw);
    float *f = reinterpret_cast<float *>(out);
    const float qSign = inverted ? -1.0f : 1.0f;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        f[2 * k] = float(in[2 * k]);
        f[2 * k + 1] = qSign * float(in[2 * k + 1]);
    }
}

TARVIX_KERNEL_BODY void uint8ToComplexBody(const char *__restrict raw, std::ptrdiff_t n, bool inverted,
                                           Complex32f *__restrict out, Stores = Stores::Cached)
{
    constexpr float centre = 127.5f;
    const auto *in = reinterpret_cast<const unsigned char *>(raw);
    float *f = reinterpret_cast<float *>(out);
    const float qSign = inverted ? -1.0f : 1.0f;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        f[2 * k] = float(in[2 * k]) - centre;
        f[2 * k + 1] = qSign * (float(in[2 * k + 1]) - centre);
    }
}

// The components may sit at any address in the raw bytes. Each sample is loaded as one 32-bit
// word through memcpy, the one load of an unaligned integer that is defined (and that the
// sanitizers accept), and split into its two halves. Loading the pair as an int16_t[2] through
// memcpy is just as defined, but the vectoriser leaves that loop scalar (about 4 x slower); the
// word and its halves it takes.
TARVIX_KERNEL_BODY void int16ToComplexBody(const char *__restrict raw, std::ptrdiff_t n, bool inverted,
                                           Complex32f *__restrict out, Stores = Stores::Cached)
{
    float *f = reinterpret_cast<float *>(out);
    const float qSign = inverted ? -1.0f : 1.0f;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        std::uint32_t word;
        std::memcpy(&word, raw + 4 * k, sizeof word);
        f[2 * k] = float(std::int16_t(word & 0xffffu));
        f[2 * k + 1] = qSign * float(std::int16_t(word >> 16));
    }
}

constexpr std::uint32_t exponentBits = 0x7f800000u;

// A NaN or an infinity (all exponent bits set) becomes +0, any other float is kept bit for bit:
// one such value would otherwise poison every sum it meets (frames, overview, traces, search).
TARVIX_KERNEL_BODY std::uint32_t finiteOrZero(std::uint32_t bits)
{
    return (bits & exponentBits) == exponentBits ? 0u : bits;
}

// Floats never pass through arithmetic: every finite value reaches the block as it is stored.
TARVIX_KERNEL_BODY void float32ToComplexBody(const char *__restrict raw, std::ptrdiff_t n, bool inverted,
                                             Complex32f *__restrict out, Stores = Stores::Cached)
{
    float *f = reinterpret_cast<float *>(out);
    const std::uint32_t flip = inverted ? signBit : 0u;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        std::uint32_t i, q;
        std::memcpy(&i, raw + 8 * k, sizeof i);
        std::memcpy(&q, raw + 8 * k + 4, sizeof q);
        i = finiteOrZero(i);
        q = finiteOrZero(q) ^ flip;
        std::memcpy(f + 2 * k, &i, sizeof i);
        std::memcpy(f + 2 * k + 1, &q, sizeof q);
    }
}

TARVIX_KERNEL_BODY void conjugateBody(Complex32f *v, std::ptrdiff_t n)
{
    if (n > 0)
        flipQBody(reinterpret_cast<float *>(v), n, signBit);
}

#if TARVIX_KERNELS_HAVE_AVX2
// The AVX2 builds: Cached is the body above; PastCache converts eight samples at a time with
// explicit instructions and streams the sixteen floats out, after converting the few samples
// before the first 32-byte boundary of out the cached way (the tail too). A run whose out is not
// even 8-byte aligned, which no block is, is written the cached way. Eight::convert(k, lo, hi)
// gives the components of samples k .. k + 7, Q with its sign flipped where qFlip says;
// Eight::cached(k, m) converts samples k .. k + m - 1 the cached way.
template <typename Eight>
__attribute__((target("avx2"))) static inline void streamEight(std::ptrdiff_t n, Complex32f *out, const Eight &eight)
{
    const auto address = reinterpret_cast<std::uintptr_t>(out);
    if (address % 8 != 0) {
        eight.cached(0, n);
        return;
    }
    const std::ptrdiff_t head = std::min<std::ptrdiff_t>(n, std::ptrdiff_t((32 - address % 32) % 32) / 8);
    eight.cached(0, head);
    float *f = reinterpret_cast<float *>(out);
    std::ptrdiff_t k = head;
    for (; k + 8 <= n; k += 8) {
        __m256 lo, hi;
        eight.convert(k, lo, hi);
        _mm256_stream_ps(f + 2 * k, lo);
        _mm256_stream_ps(f + 2 * k + 8, hi);
    }
    eight.cached(k, n - k);
    // Streaming stores are weakly ordered: they are made visible before anyone reads the block.
    _mm_sfence();
}

__attribute__((target("avx2"))) static inline __m256 qFlipMask(bool inverted)
{
    const int flip = inverted ? int(signBit) : 0;
    return _mm256_castsi256_ps(_mm256_setr_epi32(0, flip, 0, flip, 0, flip, 0, flip));
}

// What the three conversions share: the run, and the cached way of converting a part of it.
template <void (*Body)(const char *, std::ptrdiff_t, bool, Complex32f *, Stores), int bytesPerSample>
struct RawRun {
    const char *raw;
    Complex32f *out;
    bool inverted;
    __m256 qFlip;
    __attribute__((target("avx2"))) void cached(std::ptrdiff_t k, std::ptrdiff_t m) const
    {
        Body(raw + bytesPerSample * k, m, inverted, out + k, Stores::Cached);
    }
};

struct Int8Eight : RawRun<int8ToComplexBody, 2> {
    __attribute__((target("avx2"))) void convert(std::ptrdiff_t k, __m256 &lo, __m256 &hi) const
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 2 * k));
        lo = _mm256_xor_ps(_mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(bytes)), qFlip);
        hi = _mm256_xor_ps(_mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(_mm_srli_si128(bytes, 8))), qFlip);
    }
};

struct Uint8Eight : RawRun<uint8ToComplexBody, 2> {
    __attribute__((target("avx2"))) void convert(std::ptrdiff_t k, __m256 &lo, __m256 &hi) const
    {
        const __m256 centre = _mm256_set1_ps(127.5f);
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 2 * k));
        lo = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)), centre);
        hi = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8))), centre);
        lo = _mm256_xor_ps(lo, qFlip);
        hi = _mm256_xor_ps(hi, qFlip);
    }
};

struct Int16Eight : RawRun<int16ToComplexBody, 4> {
    __attribute__((target("avx2"))) void convert(std::ptrdiff_t k, __m256 &lo, __m256 &hi) const
    {
        const auto *p = reinterpret_cast<const __m128i *>(raw + 4 * k);
        lo = _mm256_xor_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(p))), qFlip);
        hi = _mm256_xor_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(p + 1))), qFlip);
    }
};

// Floats as bit patterns: loaded, cleared where all exponent bits are set, Q's sign bit flipped
// by an exclusive or, stored; no arithmetic.
struct Float32Eight : RawRun<float32ToComplexBody, 8> {
    __attribute__((target("avx2"))) static __m256i finite(__m256i bits)
    {
        const __m256i exponent = _mm256_set1_epi32(int(exponentBits));
        return _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(bits, exponent), exponent), bits);
    }
    __attribute__((target("avx2"))) void convert(std::ptrdiff_t k, __m256 &lo, __m256 &hi) const
    {
        const auto *p = reinterpret_cast<const __m256i *>(raw + 8 * k);
        lo = _mm256_xor_ps(_mm256_castsi256_ps(finite(_mm256_loadu_si256(p))), qFlip);
        hi = _mm256_xor_ps(_mm256_castsi256_ps(finite(_mm256_loadu_si256(p + 1))), qFlip);
    }
};

// The AVX2 build of a conversion: Cached is the body above compiled for AVX2, PastCache streams.
template <typename Eight>
__attribute__((target("avx2"))) static void convertAvx2(const char *__restrict raw, std::ptrdiff_t n, bool inverted,
                                                        Complex32f *__restrict out, Stores stores)
{
    const Eight eight{{raw, out, inverted, qFlipMask(inverted)}};
    if (stores == Stores::Cached)
        eight.cached(0, n);
    else
        streamEight(n, out, eight);
}

constexpr auto int8ToComplexAvx2Body = convertAvx2<Int8Eight>;
constexpr auto uint8ToComplexAvx2Body = convertAvx2<Uint8Eight>;
constexpr auto int16ToComplexAvx2Body = convertAvx2<Int16Eight>;
constexpr auto float32ToComplexAvx2Body = convertAvx2<Float32Eight>;
#endif

}  // namespace

TARVIX_DISPATCH_SPLIT(void, int8ToComplex,
                      (const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out, Stores stores),
                      (raw, n, inverted, out, stores))
TARVIX_DISPATCH_SPLIT(void, uint8ToComplex,
                      (const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out, Stores stores),
                      (raw, n, inverted, out, stores))
TARVIX_DISPATCH_SPLIT(void, int16ToComplex,
                      (const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out, Stores stores),
                      (raw, n, inverted, out, stores))
TARVIX_DISPATCH_SPLIT(void, float32ToComplex,
                      (const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out, Stores stores),
                      (raw, n, inverted, out, stores))
TARVIX_DISPATCH(void, conjugate, (Complex32f *v, std::ptrdiff_t n), (v, n))

}  // namespace vec
