/*
 * Finds, for up to four shares at once, the frequency band holding each share of a spectrum's
 * power above the noise within a window. One cumulative pass over the window's bins sets every
 * band's edges. Each band's centre is then its edges' midpoint, or the power-weighted mean
 * frequency of its bins when centres are asked for. occupiedBand is the one-share case.
 */
#include "occupiedband.h"

#include <cmath>

void occupiedBands(const RunSpectrum &spectrum, double withinLow, double withinHigh, double noisePerBin,
                   const double *shares, OccupiedBand *bands, int count, bool withCentres)
{
    constexpr int most = 4;
    // The window's fractions of the spectrum's size become bin indices, rounded inward.
    const qint64 lowBin = qint64(std::ceil(withinLow * double(spectrum.size())));
    const qint64 highBin = qint64(std::floor(withinHigh * double(spectrum.size())));
    double total = 0;
    for (qint64 k = lowBin; k <= highBin; ++k)
        total += spectrum.power(k) - noisePerBin;
    for (int i = 0; i < count; ++i)
        bands[i] = OccupiedBand();
    // With no excess power or more shares than the fixed arrays hold, every band stays as
    // default-constructed.
    if (!(total > 0) || count > most)
        return;
    // One running sum serves every share: each edge is where it first reaches its part of the total.
    qint64 lows[most], highs[most];
    bool lowFound[most], highFound[most];
    double lowParts[most], highParts[most];
    for (int i = 0; i < count; ++i) {
        lows[i] = lowBin;
        highs[i] = highBin;
        lowFound[i] = highFound[i] = false;
        // The edges trim half the unclaimed power from each side: share 0.9 of a total of 100
        // gives a low part of 5 and a high part of 95.
        lowParts[i] = 0.5 * (1 - shares[i]) * total;
        highParts[i] = 0.5 * (1 + shares[i]) * total;
    }
    int open = count;
    double sum = 0;
    // The scan stops once every band's high edge is found.
    for (qint64 k = lowBin; k <= highBin && open > 0; ++k) {
        sum += spectrum.power(k) - noisePerBin;
        for (int i = 0; i < count; ++i) {
            if (highFound[i])
                continue;
            if (!lowFound[i] && sum >= lowParts[i]) {
                lows[i] = k;
                lowFound[i] = true;
            }
            if (sum >= highParts[i]) {
                highs[i] = k;
                highFound[i] = true;
                --open;
            }
        }
    }
    const double binWidth = 1.0 / double(spectrum.size());
    for (int i = 0; i < count; ++i) {
        OccupiedBand &band = bands[i];
        // Each edge widens by half a bin, so the band covers its edge bins whole.
        band.low = spectrum.frequency(lows[i]) - 0.5 * binWidth;
        band.high = spectrum.frequency(highs[i]) + 0.5 * binWidth;
        band.centre = 0.5 * (band.low + band.high);
        band.found = true;
        if (!withCentres)
            continue;
        double weighted = 0, weights = 0;
        for (qint64 k = lows[i]; k <= highs[i]; ++k) {
            const double excess = spectrum.power(k) - noisePerBin;
            // Only bins above the noise weigh in, so negative excess cannot pull the centre
            // outside the band.
            if (excess > 0) {
                weighted += excess * spectrum.frequency(k);
                weights += excess;
            }
        }
        if (weights > 0)
            band.centre = weighted / weights;
    }
}

OccupiedBand occupiedBand(const RunSpectrum &spectrum, double withinLow, double withinHigh, double noisePerBin,
                          double share, bool withCentre)
{
    OccupiedBand band;
    occupiedBands(spectrum, withinLow, withinHigh, noisePerBin, &share, &band, 1, withCentre);
    return band;
}
