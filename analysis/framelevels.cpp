#include "framelevels.h"

#include "framesource.h"
#include "levelkernels.h"
#include "vectorops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The frame transform is estimated, not measured: measuring the 256- and 1024-point plans held
// every scan up by a tenth of a second, and which plan measuring picks varies from run to run,
// and with it the last digits of the measurements.
FrameLevels::FrameLevels(int frameSize)
    : n(frameSize), window(size_t(frameSize)), plan(FftPlan::get(frameSize, FftDirection::Forward, false, FftPlanning::Estimate)),
      in(allocateFftBuffer(frameSize)), out(allocateFftBuffer(frameSize)), previous(size_t(frameSize))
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

void FrameLevels::transform(FrameSource &source, qint64 index)
{
    source.windowedFrame(index, window.data(), in.get());
    plan->execute(in.get(), out.get());
}

void FrameLevels::powersInOrder(float *__restrict powersOut) const
{
    const int size = n;
    const int half = size / 2;
    // The transform's negative frequencies (its upper half) come first.
    const Complex32f *__restrict x = out.get();
    for (int k = 0; k < size - half; ++k)
        powersOut[k] = x[k + half].re * x[k + half].re + x[k + half].im * x[k + half].im;
    for (int k = 0; k < half; ++k)
        powersOut[k + size - half] = x[k].re * x[k].re + x[k].im * x[k].im;
}

void FrameLevels::prime(const Complex32f *frame)
{
    transform(frame);
    powersInOrder(previous.data());
    primed = true;
}

void FrameLevels::prime(FrameSource &source, qint64 index)
{
    transform(source, index);
    powersInOrder(previous.data());
    primed = true;
}

void FrameLevels::levels(FrameSource &source, qint64 index, quint8 *levelsOut)
{
    transform(source, index);
    if (!primed) {  // the first frame averaged with itself
        powersInOrder(previous.data());
        primed = true;
    }
    vec::averagedLevels(out.get(), previous.data(), levelsOut, n, base);
}

void FrameLevels::levels(const Complex32f *frame, quint8 *levelsOut)
{
    if (!primed)
        prime(frame);  // the first frame averaged with itself
    transform(frame);
    vec::averagedLevels(out.get(), previous.data(), levelsOut, n, base);
}

void FrameLevels::powers(const Complex32f *frame, float *powersOut)
{
    transform(frame);
    powersInOrder(powersOut);
}
