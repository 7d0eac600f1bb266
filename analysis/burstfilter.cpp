/*
 * Decides which bursts pass a BurstFilter: burstPasses checks frequency, SNR, duration and class
 * in turn, and filterBursts keeps the passing bursts in their order.
 */
#include "burstfilter.h"

#include <cmath>

double burstFrequency(const Burst &burst, double centreHz)
{
    // A NaN or infinite centre leaves the bare offset, so the filter then works in relative
    // frequency.
    return std::isfinite(centreHz) ? centreHz + burst.offsetHz : burst.offsetHz;
}

bool burstPasses(const BurstFilter &filter, const Burst &burst, qint64 sampleRate, double centreHz)
{
    // Comparisons with NaN are false: an unknown value fails every bound that is set.
    const double frequency = burstFrequency(burst, centreHz);
    if ((filter.lowHz > -BurstFilter::open && !(frequency >= filter.lowHz))
        || (filter.highHz < BurstFilter::open && !(frequency <= filter.highHz)))
        return false;
    if (filter.minSnrDb > -BurstFilter::open && !(burst.snrDb >= filter.minSnrDb))
        return false;
    // A set duration bound fails every burst while the sample rate is not positive; e.g. 2400
    // samples at 480000 Hz last 0.005 s.
    if (filter.minDurationS > 0.0 && (sampleRate <= 0 || double(burst.samples) / double(sampleRate) < filter.minDurationS))
        return false;
    // The class is compared only when anyModulation is off.
    return filter.anyModulation || burst.modulation == filter.modulation;
}

QVector<Burst> filterBursts(const QVector<Burst> &bursts, const BurstFilter &filter, qint64 sampleRate,
                            double centreHz)
{
    QVector<Burst> passed;
    for (const Burst &burst : bursts)
        if (burstPasses(filter, burst, sampleRate, centreHz))
            passed.append(burst);
    return passed;
}
