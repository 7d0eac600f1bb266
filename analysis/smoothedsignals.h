#pragma once

#include "complexsample.h"

#include <QtGlobal>
#include <vector>

// One burst's envelope and instantaneous frequency, each smoothed by a moving mean of any length
// (levelruns.h's movingMean, value for value) from running sums made the first time either is
// asked for: the ladder of smoothings then costs a pass over the sums per length, not a new
// envelope, phase and sum each. For one thread; the samples must outlive it.
class SmoothedSignals
{
public:
    SmoothedSignals(const Complex32f *samples, qint64 count);

    const Complex32f *samples() const { return samples_; }
    qint64 count() const { return count_; }

    // |x| of each sample, smoothed over smoothing samples.
    std::vector<float> envelope(int smoothing);
    // The phase step from each sample to the next in radians (the first sample's is the
    // second's), smoothed over smoothing samples.
    std::vector<float> frequency(int smoothing);

private:
    std::vector<float> rawEnvelope() const;
    std::vector<float> rawFrequency() const;
    // Values of raw smoothed, their running sums made once into sums.
    std::vector<float> smoothed(std::vector<double> &sums, std::vector<float> (SmoothedSignals::*raw)() const, int smoothing);

    const Complex32f *samples_;
    qint64 count_;
    std::vector<double> envelopeSums_;
    std::vector<double> frequencySums_;
};
