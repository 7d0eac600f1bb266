#include "occupiedband.h"

#include <cmath>

OccupiedBand occupiedBand(const RunSpectrum &spectrum, double withinLow, double withinHigh, double noisePerBin,
                          double share)
{
    OccupiedBand band;
    const qint64 lowBin = qint64(std::ceil(withinLow * double(spectrum.size())));
    const qint64 highBin = qint64(std::floor(withinHigh * double(spectrum.size())));
    double total = 0;
    for (qint64 k = lowBin; k <= highBin; ++k)
        total += spectrum.power(k) - noisePerBin;
    if (!(total > 0))
        return band;
    qint64 low = lowBin, high = highBin;
    double sum = 0;
    bool lowFound = false;
    for (qint64 k = lowBin; k <= highBin; ++k) {
        sum += spectrum.power(k) - noisePerBin;
        if (!lowFound && sum >= 0.5 * (1 - share) * total) {
            low = k;
            lowFound = true;
        }
        if (sum >= 0.5 * (1 + share) * total) {
            high = k;
            break;
        }
    }
    double weighted = 0, weights = 0;
    for (qint64 k = low; k <= high; ++k) {
        const double excess = spectrum.power(k) - noisePerBin;
        if (excess > 0) {
            weighted += excess * spectrum.frequency(k);
            weights += excess;
        }
    }
    const double binWidth = 1.0 / double(spectrum.size());
    band.low = spectrum.frequency(low) - 0.5 * binWidth;
    band.high = spectrum.frequency(high) + 0.5 * binWidth;
    band.centre = weights > 0 ? weighted / weights : 0.5 * (band.low + band.high);
    band.found = true;
    return band;
}
