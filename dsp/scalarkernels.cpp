/*
 * Reference kernels that work one element per loop step and share no state: complex arithmetic and
 * levels, raw I/Q conversion, the palette passes, density counts to colours, averaged spectrum
 * levels and a rank of bytes. Each routine is a plain loop over its n elements, so n ≤ 0 writes
 * nothing, except minMax, which still sets both results to 0. Sign flips go through flipSign,
 * which toggles the bit pattern as the vector conversions' exclusive-or masks do, so −0.0 and NaN
 * results match them bit for bit.
 */
#include "scalarkernels.h"

#include "kernelmath.h"
#include "palettekernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace kernelmath;

namespace scalar {

namespace {

// Negates by toggling the sign bit through memcpy, with no arithmetic: 0.0 becomes −0.0, and a NaN
// keeps its payload.
float flipSign(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits ^= 0x80000000u;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

void magnitude(const Complex32f *src, float *dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        dst[k] = std::sqrt(src[k].re * src[k].re + src[k].im * src[k].im);
}

void phase(const Complex32f *src, float *dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        dst[k] = atan2Kernel(src[k].im, src[k].re);
}

// dst[0] is always 0. Each later entry is scale times atan2Kernel of src[k−1]·conj(src[k]), the
// previous sample's phase minus the current one's. For example, a = 1 and b = i give imaginary
// part 0·0 − 1·1 = −1 and real part 0, so the angle is atan2(−1, 0) = −π/2.
void phaseStep(const Complex32f *src, float *dst, std::ptrdiff_t n, float scale)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        if (k == 0) {
            dst[k] = 0.0f;
            continue;
        }
        const Complex32f a = src[k - 1];
        const Complex32f b = src[k];
        dst[k] = scale * atan2Kernel(a.im * b.re - b.im * a.re, b.re * a.re + b.im * a.im);
    }
}

// z² in place, with the imaginary part 2·re·im written as a sum of two products; for example, 1 +
// 2i becomes (1 − 4) + (2 + 2)i = −3 + 4i.
void square(Complex32f *v, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const Complex32f z = v[k];
        v[k] = Complex32f{z.re * z.re - z.im * z.im, z.re * z.im + z.re * z.im};
    }
}

// Largest absolute real or imaginary part over the run, and 0 when n ≤ 0. A NaN component never
// wins the comparison, so it is passed over.
float peakComponent(const Complex32f *v, std::ptrdiff_t n)
{
    float peak = 0.0f;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        if (std::fabs(v[k].re) > peak)
            peak = std::fabs(v[k].re);
        if (std::fabs(v[k].im) > peak)
            peak = std::fabs(v[k].im);
    }
    return peak;
}

void scale(Complex32f *v, std::ptrdiff_t n, float c)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        v[k].re *= c;
        v[k].im *= c;
    }
}

// The factor equals 20/ln 10. Only positive finite values are converted; zero, negative, infinite
// and NaN entries are left as they are.
void toDecibels(float *v, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        if (v[k] > 0.0f && std::isfinite(v[k]))
            v[k] = 8.68588963806503655302f * logKernel(v[k]);
    }
}

// NaN entries are skipped, and the first non-NaN value seeds both results. For example, {NaN, 3,
// −1} gives min −1 and max 3; an all-NaN or empty run gives 0 and 0.
void minMax(const float *v, std::ptrdiff_t n, float &minValue, float &maxValue)
{
    bool any = false;
    minValue = 0.0f;
    maxValue = 0.0f;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        if (std::isnan(v[k]))
            continue;
        if (!any || v[k] < minValue)
            minValue = v[k];
        if (!any || v[k] > maxValue)
            maxValue = v[k];
        any = true;
    }
}

void multiplyByWindow(const Complex32f *src, const float *w, Complex32f *dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        dst[k] = Complex32f{src[k].re * w[k], src[k].im * w[k]};
}

// a[k] ← a[k]·conj(b[k]) in place; for example, a = i and b = i give (0·0 + 1·1) + (1·0 − 0·1)i =
// 1.
void multiplyConjugate(Complex32f *a, const Complex32f *b, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const Complex32f x = a[k];
        a[k] = Complex32f{x.re * b[k].re + x.im * b[k].im, x.im * b[k].re - x.re * b[k].im};
    }
}

void multiply(const Complex32f *src, const Complex32f *c, Complex32f *dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const Complex32f x = src[k];
        dst[k] = Complex32f{x.re * c[k].re - x.im * c[k].im, x.re * c[k].im + x.im * c[k].re};
    }
}

void multiplyScalar(const Complex32f *src, Complex32f c, Complex32f *dst, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const Complex32f x = src[k];
        dst[k] = Complex32f{x.re * c.re - x.im * c.im, x.re * c.im + x.im * c.re};
    }
}

// Each term is divided separately, so a zero divisor yields IEEE infinities or NaN in sum.
void addDivided(float *sum, const float *v, std::ptrdiff_t n, float divisor)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        sum[k] += v[k] / divisor;
}

// Adds into sum and raises peak without resetting either, so the caller seeds them and can chain
// several runs; the sum is kept in double.
void powerSumPeak(const Complex32f *v, std::ptrdiff_t n, double &sum, float &peak)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float p = samplePower(v[k].re, v[k].im);
        sum += p;
        if (p > peak)
            peak = p;
    }
}

// A NaN in v never replaces the stored peak, because the comparison is false.
void keepLarger(float *peak, const float *v, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        if (v[k] > peak[k])
            peak[k] = v[k];
    }
}

void int8ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float q = float(static_cast<signed char>(raw[2 * k + 1]));
        out[k] = Complex32f{float(static_cast<signed char>(raw[2 * k])), inverted ? flipSign(q) : q};
    }
}

// Byte 128 becomes 0.5 and byte 0 becomes −127.5, both exact in a float.
void uint8ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw);
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float q = float(bytes[2 * k + 1]) - 127.5f;
        out[k] = Complex32f{float(bytes[2 * k]) - 127.5f, inverted ? flipSign(q) : q};
    }
}

// Each 16-bit component is assembled byte by byte as little-endian, independent of host order and
// alignment; for example, bytes 0x00, 0x80 give −32768.
void int16ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw);
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const auto i = std::int16_t(bytes[4 * k] | (bytes[4 * k + 1] << 8));
        const auto q = std::int16_t(bytes[4 * k + 2] | (bytes[4 * k + 3] << 8));
        out[k] = Complex32f{float(i), inverted ? flipSign(float(q)) : float(q)};
    }
}

// Walks all 2n components: even k is an I, odd k a Q, written into the float after re. A component
// with every exponent bit set becomes 0 before the Q flip, so an inverted NaN Q ends up −0.
void float32ToComplex(const char *raw, std::ptrdiff_t n, bool inverted, Complex32f *out)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw);
    for (std::ptrdiff_t k = 0; k < 2 * n; ++k) {
        std::uint32_t bits = std::uint32_t(bytes[4 * k]) | std::uint32_t(bytes[4 * k + 1]) << 8
                             | std::uint32_t(bytes[4 * k + 2]) << 16 | std::uint32_t(bytes[4 * k + 3]) << 24;
        if ((bits & 0x7f800000u) == 0x7f800000u)
            bits = 0;
        if (inverted && k % 2 == 1)
            bits ^= 0x80000000u;
        std::memcpy(&out[k / 2].re + k % 2, &bits, sizeof bits);
    }
}

void conjugate(Complex32f *v, std::ptrdiff_t n)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        v[k].im = flipSign(v[k].im);
}

// !(level >= 0) sends NaN and negative levels to 0, and levels of 255 and above go to 255; the
// rest are truncated. For example, lo 10, levelMin −100, scale 2 and v −50 give 10 + 50·2 = 110.
void levelsToPaletteIndices(const float *v, std::ptrdiff_t n, float lo, float levelMin, float scale,
                            std::uint8_t *out)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float level = lo + (v[k] - levelMin) * scale;
        out[k] = !(level >= 0.0f) ? 0 : level >= 255.0f ? 255 : std::uint8_t(int(level));
    }
}

void lookUpColours(const std::uint8_t *index, std::ptrdiff_t n, const std::uint32_t *palette, std::uint32_t *out)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        out[k] = palette[index[k]];
}

void gatherColours(const int *owner, std::ptrdiff_t n, const std::uint32_t *colours, std::uint32_t *out)
{
    for (std::ptrdiff_t x = 0; x < n; ++x)
        out[x] = colours[owner[x]];
}

// Column x takes the window of run x / 8; for example, x = 10 reads colours[chunkBase[1] +
// lane[10]].
void spreadColours(const std::uint32_t *colours, const int *chunkBase, const std::int32_t *lane, std::ptrdiff_t n,
                   std::uint32_t *out)
{
    for (std::ptrdiff_t x = 0; x < n; ++x)
        out[x] = colours[chunkBase[x / 8] + lane[x]];
}

void fillColumnsRow(const int *tops, std::ptrdiff_t n, int y, std::uint32_t colour, const std::uint32_t *background,
                    std::uint32_t *out)
{
    for (std::ptrdiff_t x = 0; x < n; ++x)
        out[x] = tops[x] <= y ? colour : background[x];
}

// Starts at 0, so an empty run or a run of only negative counts returns 0.
int maxCount(const int *counts, std::ptrdiff_t n)
{
    int best = 0;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        if (counts[k] > best)
            best = counts[k];
    }
    return best;
}

// count·factor is rounded to nearest by adding 0.5 in double, then clamped to 0..254, so palette
// entry 255 is never read. For example, count 3 and factor 10.2 give 30.6 + 0.5 = 31.1, which
// selects entry 31.
void countsToColours(const int *counts, std::ptrdiff_t n, float factor, const std::uint32_t *palette,
                     std::uint32_t *out)
{
    for (std::ptrdiff_t x = 0; x < n; ++x) {
        const double scaled = double(float(counts[x]) * factor) + 0.5;
        const int level = scaled >= 254.0 ? 254 : scaled <= 0.0 ? 0 : int(scaled);
        out[x] = palette[level];
    }
}

// Reads x rotated by n/2, so for n = 8 entry 0 comes from x[4]. Each level averages this power
// with the one powers held from the previous call, then stores the new power for the next call.
// The float's bits above bit 20 are its exponent and top three mantissa bits, so doubling the mean
// adds 8. For example, a mean of 1.0 (0x3F800000) gives 1016 − base, clamped to 0..254.
void averagedLevels(const Complex32f *x, float *powers, std::uint8_t *levels, std::ptrdiff_t n, int base)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const Complex32f z = x[(k + n / 2) % n];
        const float p = z.re * z.re + z.im * z.im;
        const float mean = 0.5f * (p + powers[k]);
        powers[k] = p;
        std::uint32_t bits;
        std::memcpy(&bits, &mean, sizeof bits);
        levels[k] = std::uint8_t(std::clamp(int(bits >> 20) - base, 0, 254));
    }
}

// Collects the bytes at even positions and returns the rank-th smallest of them; rank must be
// below (n + 1)/2. For example, {5, 9, 1, 9, 3} with rank 1 gives {5, 1, 3} and returns 3.
int rankOfEvenBytes(const std::uint8_t *v, std::ptrdiff_t n, int rank)
{
    std::vector<std::uint8_t> even;
    for (std::ptrdiff_t k = 0; k < n; k += 2)
        even.push_back(v[k]);
    std::nth_element(even.begin(), even.begin() + rank, even.end());
    return even[size_t(rank)];
}

}  // namespace scalar
