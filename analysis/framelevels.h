#pragma once

#include "complexsample.h"
#include "fftplan.h"

#include <QtGlobal>

class FrameSource;
#include <memory>
#include <vector>

// The time-frequency cells of the burst detector: the power of every bin of a short Hann-windowed
// frame, averaged with the frame before (two frames' noise varies half as much as one's, which
// lets the threshold come 2 dB closer to the noise for the same false alarms), as a level of
// eight steps per octave (0.376 dB). A level is the float's exponent and the
// top three bits of its mantissa, less a base chosen per recording, so the levels 0 .. 254 span
// 95 dB around its noise (255 is a threshold no cell reaches); the quantiles and thresholds of the detector are counts and comparisons of
// bytes. Bins run in frequency order: bin n/2 is the capture centre.
class FrameLevels
{
public:
    explicit FrameLevels(int frameSize);

    int frameSize() const { return n; }

    // The raw level of a power: 0 .. 2047 for finite powers ≥ 0.
    static int rawLevel(float power);
    // The same with the rest of the mantissa as a fraction: powerOfRawLevel's inverse.
    static double continuousRawLevel(float power);
    // The power at a raw level, fractional levels interpolated as the float format does.
    static double powerOfRawLevel(double rawLevel);

    void setBase(int rawBase) { base = rawBase; }
    int rawBase() const { return base; }

    // Frames whose powers a level averages.
    static constexpr int framesAveraged = 2;

    // The levels of one frame of frameSize() samples, averaged with the frame given before
    // (with itself for the first frame).
    void levels(const Complex32f *frame, quint8 *out);
    // The same for frame `index` of a source, read, converted and windowed in one pass.
    void levels(FrameSource &source, qint64 index, quint8 *out);
    // Takes a frame as the one before the next, without levels (a piece starting mid-recording).
    void prime(const Complex32f *frame);
    void prime(FrameSource &source, qint64 index);
    // The windowed bin powers |X|² of one frame, in frequency order (for the probe of the base).
    void powers(const Complex32f *frame, float *out);

    // Σ w² of the window: a bin's mean power for white noise of unit variance per sample.
    double windowEnergy() const { return energy; }

private:
    void transform(const Complex32f *frame);
    void transform(FrameSource &source, qint64 index);
    void powersInOrder(float *out) const;

    int n;
    int base = 0;
    double energy = 0.0;
    std::vector<float> window;
    std::shared_ptr<const FftPlan> plan;
    FftBuffer in;
    FftBuffer out;
    std::vector<float> previous;  // the powers of the frame before, in frequency order
    bool primed = false;
};
