#include "framelevels.h"

#include "vectorops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

FrameLevels::FrameLevels(int frameSize)
    : n(frameSize), window(size_t(frameSize)), plan(FftPlan::get(frameSize, FftDirection::Forward, false)),
      in(allocateFftBuffer(frameSize)), out(allocateFftBuffer(frameSize))
{
    vec::windowCoefficients(WindowKind::Hann, window.data(), n);
    for (float w : window)
        energy += double(w) * double(w);
}

int FrameLevels::rawLevel(float power)
{
    quint32 bits;
    std::memcpy(&bits, &power, sizeof bits);
    return int(bits >> 20);
}

double FrameLevels::continuousRawLevel(float power)
{
    quint32 bits;
    std::memcpy(&bits, &power, sizeof bits);
    return double(bits >> 20) + double(bits & 0xFFFFFu) / double(1u << 20);
}

double FrameLevels::powerOfRawLevel(double rawLevel)
{
    const double octave = std::floor(rawLevel / 8.0);
    return std::ldexp(1.0 + (rawLevel / 8.0 - octave), int(octave) - 127);
}

void FrameLevels::transform(const Complex32f *frame)
{
    vec::multiplyByWindow(frame, window.data(), in.get(), n);
    plan->execute(in.get(), out.get());
}

namespace {

// levels of the bins src[0 .. count), each clamped to 0 .. 254 after the base is taken off.
void levelsOf(const Complex32f *__restrict src, int count, int base, quint8 *__restrict dst)
{
    for (int k = 0; k < count; ++k) {
        const float p = src[k].re * src[k].re + src[k].im * src[k].im;
        quint32 bits;
        std::memcpy(&bits, &p, sizeof bits);
        const int level = int(bits >> 20) - base;
        dst[k] = quint8(std::min(254, std::max(0, level)));
    }
}

} // namespace

void FrameLevels::levels(const Complex32f *frame, quint8 *levelsOut)
{
    transform(frame);
    const int half = n / 2;
    // The transform's negative frequencies (its upper half) come first.
    levelsOf(out.get() + half, n - half, base, levelsOut);
    levelsOf(out.get(), half, base, levelsOut + (n - half));
}

void FrameLevels::powers(const Complex32f *frame, float *powersOut)
{
    transform(frame);
    const int half = n / 2;
    for (int k = 0; k < n; ++k) {
        const Complex32f &x = out[(k + half) % n];
        powersOut[k] = x.re * x.re + x.im * x.im;
    }
}
