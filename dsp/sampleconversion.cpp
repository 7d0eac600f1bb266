#include "sampleconversion.h"

#include "kerneldispatch.h"

#include <cstdint>
#include <cstring>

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
                                          Complex32f *__restrict out)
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
                                           Complex32f *__restrict out)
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
                                           Complex32f *__restrict out)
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

// Floats never pass through arithmetic: a signalling NaN must reach the block as it is stored.
TARVIX_KERNEL_BODY void float32ToComplexBody(const char *__restrict raw, std::ptrdiff_t n, bool inverted,
                                             Complex32f *__restrict out)
{
    if (n <= 0)
        return;
    std::memcpy(out, raw, std::size_t(n) * sizeof(Complex32f));
    if (inverted)
        flipQBody(reinterpret_cast<float *>(out), n, signBit);
}

TARVIX_KERNEL_BODY void conjugateBody(Complex32f *v, std::ptrdiff_t n)
{
    if (n > 0)
        flipQBody(reinterpret_cast<float *>(v), n, signBit);
}

}  // namespace

TARVIX_DISPATCH(void, int8ToComplex, (const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out),
                (raw, n, inverted, out))
TARVIX_DISPATCH(void, uint8ToComplex, (const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out),
                (raw, n, inverted, out))
TARVIX_DISPATCH(void, int16ToComplex, (const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out),
                (raw, n, inverted, out))
TARVIX_DISPATCH(void, float32ToComplex, (const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out),
                (raw, n, inverted, out))
TARVIX_DISPATCH(void, conjugate, (Complex32f *v, std::ptrdiff_t n), (v, n))

}  // namespace vec
