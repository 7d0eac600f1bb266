/*
 * Computes each burst sample's magnitude and phase step, and smooths either one with a moving mean
 * taken from cached running sums. Both envelope and frequency go through smoothed. On the first
 * call with a smoothing above 1, smoothed fills that signal's sums vector, and every later length
 * reuses it.
 */
#include "smoothedsignals.h"

#include "runningmean.h"
#include "vectorops.h"

#include <algorithm>
#include <cmath>

SmoothedSignals::SmoothedSignals(const Complex32f *samples, qint64 count)
    : samples_(samples), count_(std::max<qint64>(0, count))
{
}

std::vector<float> SmoothedSignals::rawEnvelope() const
{
    std::vector<float> e(static_cast<size_t>(count_));
    for (qint64 k = 0; k < count_; ++k)
        e[size_t(k)] = std::sqrt(samples_[k].re * samples_[k].re + samples_[k].im * samples_[k].im);
    return e;
}

std::vector<float> SmoothedSignals::rawFrequency() const
{
    std::vector<float> f(static_cast<size_t>(count_));
    // The kernel gives the negative step.
    vec::phaseStep(samples_, f.data(), count_, -1.0f);
    // The first sample has no earlier one to step from, so it takes the second's value. With fewer
    // than two samples nothing is copied.
    if (count_ >= 2)
        f[0] = f[1];
    return f;
}

std::vector<float> SmoothedSignals::smoothed(std::vector<double> &sums, std::vector<float> (SmoothedSignals::*raw)() const,
                                             int smoothing)
{
    // A smoothing of 1 or less means no averaging, so the raw values go out and the sums are never
    // built.
    if (smoothing <= 1 || count_ == 0)
        return (this->*raw)();
    if (sums.empty()) {
        const std::vector<float> values = (this->*raw)();
        sums = runningSums(values.data(), count_);
    }
    std::vector<float> out(static_cast<size_t>(count_));
    meansFromSums(sums, smoothing, out.data());
    return out;
}

std::vector<float> SmoothedSignals::envelope(int smoothing)
{
    return smoothed(envelopeSums_, &SmoothedSignals::rawEnvelope, smoothing);
}

std::vector<float> SmoothedSignals::frequency(int smoothing)
{
    return smoothed(frequencySums_, &SmoothedSignals::rawFrequency, smoothing);
}
