#include "rawsamples.h"

#include <QtEndian>
#include <cstring>

int bytesPerSample(int resolution)
{
    switch (resolution) {
    case 8:
        return 2;
    case 32:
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

namespace {

// The loops below work on groups of four samples so that the compiler turns each group into a
// handful of vector instructions even at -O2; the sign is a factor so that no branch sits inside.

void convert8(const char *raw, qint64 count, float qSign, Complex32f *__restrict out)
{
    const auto *in = reinterpret_cast<const signed char *>(raw);
    qint64 i = 0;
    for (; i + 4 <= count; i += 4) {
        const signed char *s = in + 2 * i;
        Complex32f *d = out + i;
        d[0].re = float(s[0]); d[0].im = qSign * float(s[1]);
        d[1].re = float(s[2]); d[1].im = qSign * float(s[3]);
        d[2].re = float(s[4]); d[2].im = qSign * float(s[5]);
        d[3].re = float(s[6]); d[3].im = qSign * float(s[7]);
    }
    for (; i < count; ++i) {
        out[i].re = float(in[2 * i]);
        out[i].im = qSign * float(in[2 * i + 1]);
    }
}

inline qint16 loadInt16(const char *p)
{
    return qFromLittleEndian<qint16>(p);
}

void convert16(const char *raw, qint64 count, float qSign, Complex32f *__restrict out)
{
    qint64 i = 0;
    for (; i + 4 <= count; i += 4) {
        const char *s = raw + 4 * i;
        Complex32f *d = out + i;
        d[0].re = float(loadInt16(s + 0));  d[0].im = qSign * float(loadInt16(s + 2));
        d[1].re = float(loadInt16(s + 4));  d[1].im = qSign * float(loadInt16(s + 6));
        d[2].re = float(loadInt16(s + 8));  d[2].im = qSign * float(loadInt16(s + 10));
        d[3].re = float(loadInt16(s + 12)); d[3].im = qSign * float(loadInt16(s + 14));
    }
    for (; i < count; ++i) {
        out[i].re = float(loadInt16(raw + 4 * i));
        out[i].im = qSign * float(loadInt16(raw + 4 * i + 2));
    }
}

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
    const float qSign = inverted ? -1.0f : 1.0f;
    switch (resolution) {
    case 8:
        convert8(raw, count, qSign, out);
        break;
    case 32:
        convert32(raw, count, inverted, out);
        break;
    default:
        convert16(raw, count, qSign, out);
        break;
    }
}

void conjugateInPlace(Complex32f *samples, qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        quint32 bits;
        std::memcpy(&bits, &samples[i].im, sizeof bits);
        bits ^= 0x80000000u;
        std::memcpy(&samples[i].im, &bits, sizeof bits);
    }
}
