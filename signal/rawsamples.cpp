#include "rawsamples.h"

#include "recording.h"

#include <QtEndian>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int bytesPerSample(int resolution)
{
    switch (resolution) {
    case ResolutionS8:
    case ResolutionU8:
        return 2;
    case ResolutionF32:
        return 8;
    default:
        return 4;
    }
}

qint64 wholeSampleCount(qint64 fileSize, int resolution)
{
    if (fileSize <= 0)
        return 0;
    return fileSize / bytesPerSample(resolution);
}

static_assert(sizeof(Complex32f) == 2 * sizeof(float), "a block is a plain run of I, Q floats");

namespace {

inline qint16 loadInt16(const char *p)
{
    return qFromLittleEndian<qint16>(p);
}

// Plain loops for the samples the vector loops leave over (and for machines without SSE2).
// The sign is a factor of -1 or 1, which flips exactly the sign bit.
void convert8Tail(const signed char *in, qint64 count, float qSign, Complex32f *out)
{
    for (qint64 i = 0; i < count; ++i) {
        out[i].re = float(in[2 * i]);
        out[i].im = qSign * float(in[2 * i + 1]);
    }
}

// Unsigned bytes are centred on 127.5, the middle of 0..255, so that the DC bin stays empty for a
// silent receiver; the result is a half-integer and therefore exact in a float.
constexpr float unsignedCentre = 127.5f;

void convertU8Tail(const unsigned char *in, qint64 count, float qSign, Complex32f *out)
{
    for (qint64 i = 0; i < count; ++i) {
        out[i].re = float(in[2 * i]) - unsignedCentre;
        out[i].im = qSign * (float(in[2 * i + 1]) - unsignedCentre);
    }
}

void convert16Tail(const char *raw, qint64 count, float qSign, Complex32f *out)
{
    for (qint64 i = 0; i < count; ++i) {
        out[i].re = float(loadInt16(raw + 4 * i));
        out[i].im = qSign * float(loadInt16(raw + 4 * i + 2));
    }
}

#if defined(__SSE2__)
// Sign-extends, converts and flips the Q sign bits of interleaved I/Q integers with SSE2, which
// every x86-64 has; the compiler does not vectorise the plain loop at -O2. x86 is little-endian,
// so the file's byte order is the register's.

inline __m128 toFloats(__m128i int32s, __m128 qFlip)
{
    return _mm_xor_ps(_mm_cvtepi32_ps(int32s), qFlip);
}

void convert8(const char *raw, qint64 count, bool inverted, Complex32f *out)
{
    const __m128 qFlip = inverted ? _mm_castsi128_ps(_mm_set_epi32(int(0x80000000u), 0, int(0x80000000u), 0))
                                  : _mm_setzero_ps();
    float *dst = reinterpret_cast<float *>(out);
    qint64 i = 0;
    for (; i + 8 <= count; i += 8) {  // 16 bytes in, 8 samples out
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 2 * i));
        const __m128i lo16 = _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
        const __m128i hi16 = _mm_srai_epi16(_mm_unpackhi_epi8(bytes, bytes), 8);
        float *d = dst + 2 * i;
        _mm_storeu_ps(d, toFloats(_mm_srai_epi32(_mm_unpacklo_epi16(lo16, lo16), 16), qFlip));
        _mm_storeu_ps(d + 4, toFloats(_mm_srai_epi32(_mm_unpackhi_epi16(lo16, lo16), 16), qFlip));
        _mm_storeu_ps(d + 8, toFloats(_mm_srai_epi32(_mm_unpacklo_epi16(hi16, hi16), 16), qFlip));
        _mm_storeu_ps(d + 12, toFloats(_mm_srai_epi32(_mm_unpackhi_epi16(hi16, hi16), 16), qFlip));
    }
    convert8Tail(reinterpret_cast<const signed char *>(raw) + 2 * i, count - i, inverted ? -1.0f : 1.0f, out + i);
}

void convertU8(const char *raw, qint64 count, bool inverted, Complex32f *out)
{
    const __m128 qFlip = inverted ? _mm_castsi128_ps(_mm_set_epi32(int(0x80000000u), 0, int(0x80000000u), 0))
                                  : _mm_setzero_ps();
    const __m128 centre = _mm_set1_ps(unsignedCentre);
    const __m128i zero = _mm_setzero_si128();
    float *dst = reinterpret_cast<float *>(out);
    qint64 i = 0;
    for (; i + 8 <= count; i += 8) {  // 16 bytes in, 8 samples out
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 2 * i));
        const __m128i lo16 = _mm_unpacklo_epi8(bytes, zero);
        const __m128i hi16 = _mm_unpackhi_epi8(bytes, zero);
        const __m128i words[4] = {_mm_unpacklo_epi16(lo16, zero), _mm_unpackhi_epi16(lo16, zero),
                                  _mm_unpacklo_epi16(hi16, zero), _mm_unpackhi_epi16(hi16, zero)};
        float *d = dst + 2 * i;
        for (int k = 0; k < 4; ++k)
            _mm_storeu_ps(d + 4 * k, _mm_xor_ps(_mm_sub_ps(_mm_cvtepi32_ps(words[k]), centre), qFlip));
    }
    convertU8Tail(reinterpret_cast<const unsigned char *>(raw) + 2 * i, count - i, inverted ? -1.0f : 1.0f, out + i);
}

void convert16(const char *raw, qint64 count, bool inverted, Complex32f *out)
{
    const __m128 qFlip = inverted ? _mm_castsi128_ps(_mm_set_epi32(int(0x80000000u), 0, int(0x80000000u), 0))
                                  : _mm_setzero_ps();
    float *dst = reinterpret_cast<float *>(out);
    qint64 i = 0;
    for (; i + 4 <= count; i += 4) {  // 16 bytes in, 4 samples out
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + 4 * i));
        float *d = dst + 2 * i;
        _mm_storeu_ps(d, toFloats(_mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16), qFlip));
        _mm_storeu_ps(d + 4, toFloats(_mm_srai_epi32(_mm_unpackhi_epi16(words, words), 16), qFlip));
    }
    convert16Tail(raw + 4 * i, count - i, inverted ? -1.0f : 1.0f, out + i);
}
#else
void convert8(const char *raw, qint64 count, bool inverted, Complex32f *out)
{
    convert8Tail(reinterpret_cast<const signed char *>(raw), count, inverted ? -1.0f : 1.0f, out);
}

void convertU8(const char *raw, qint64 count, bool inverted, Complex32f *out)
{
    convertU8Tail(reinterpret_cast<const unsigned char *>(raw), count, inverted ? -1.0f : 1.0f, out);
}

void convert16(const char *raw, qint64 count, bool inverted, Complex32f *out)
{
    convert16Tail(raw, count, inverted ? -1.0f : 1.0f, out);
}
#endif

// Floats never pass through arithmetic: a signalling NaN must reach the block as it is stored.
void convert32(const char *raw, qint64 count, bool inverted, Complex32f *__restrict out)
{
    const quint32 qFlip = inverted ? 0x80000000u : 0u;
    for (qint64 i = 0; i < count; ++i) {
        const quint32 re = qFromLittleEndian<quint32>(raw + 8 * i);
        const quint32 im = qFromLittleEndian<quint32>(raw + 8 * i + 4) ^ qFlip;
        std::memcpy(&out[i].re, &re, sizeof re);
        std::memcpy(&out[i].im, &im, sizeof im);
    }
}

} // namespace

void convertRawSamples(const char *raw, qint64 count, int resolution, bool inverted, Complex32f *out)
{
    if (count <= 0)
        return;
    switch (resolution) {
    case ResolutionS8:
        convert8(raw, count, inverted, out);
        break;
    case ResolutionU8:
        convertU8(raw, count, inverted, out);
        break;
    case ResolutionF32:
        convert32(raw, count, inverted, out);
        break;
    default:
        convert16(raw, count, inverted, out);
        break;
    }
}

void conjugateInPlace(Complex32f *samples, qint64 count)
{
    qint64 i = 0;
#if defined(__SSE2__)
    const __m128 qFlip = _mm_castsi128_ps(_mm_set_epi32(int(0x80000000u), 0, int(0x80000000u), 0));
    float *values = reinterpret_cast<float *>(samples);
    for (; i + 2 <= count; i += 2)
        _mm_storeu_ps(values + 2 * i, _mm_xor_ps(_mm_loadu_ps(values + 2 * i), qFlip));
#endif
    for (; i < count; ++i) {
        quint32 bits;
        std::memcpy(&bits, &samples[i].im, sizeof bits);
        bits ^= 0x80000000u;
        std::memcpy(&samples[i].im, &bits, sizeof bits);
    }
}
