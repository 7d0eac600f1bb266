/*
 * Mixes a burst's offset down with shiftFrequency, given as a fraction of the sample rate, then
 * replaces the samples with a centred moving mean about one cycle of the bandwidth long.
 */
#include "burstbaseband.h"

#include "frequencyshift.h"

#include <algorithm>
#include <cmath>

void toBaseband(std::vector<Complex32f> &samples, double offsetHz, double bandwidthHz, double sampleRate)
{
    if (samples.empty() || !(sampleRate > 0))
        return;
    if (std::isfinite(offsetHz))
        shiftFrequency(samples.data(), qint64(samples.size()), float(offsetHz / sampleRate));
    if (!(bandwidthHz > 0))
        return;
    // 1 MHz over 50 kHz gives 20 samples; a bandwidth at or above the rate gives 1, which skips
    // the smoothing.
    const int length = int(std::clamp(sampleRate / bandwidthHz, 1.0, 64.0));
    if (length <= 1)
        return;
    // A running sum over the last length samples, written back centred.
    std::vector<Complex32f> out(samples.size());
    double re = 0.0, im = 0.0;
    const qint64 n = qint64(samples.size()), half = length / 2;
    // Runs half a window past the end so that the last centred outputs are also written.
    for (qint64 k = 0; k < n + half; ++k) {
        if (k < n) {
            re += samples[size_t(k)].re;
            im += samples[size_t(k)].im;
        }
        if (k >= length) {
            re -= samples[size_t(k - length)].re;
            im -= samples[size_t(k - length)].im;
        }
        const qint64 centre = k - half;
        if (centre >= 0)
            out[size_t(centre)] = Complex32f{float(re / length), float(im / length)};
    }
    samples.swap(out);
}
