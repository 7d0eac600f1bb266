#pragma once

#include "runspectrum.h"

// The band that holds a share of a burst's power: the power of its run's spectrum above the
// noise, summed upwards from the low edge of the band it was found in, reaches (1 − share) / 2
// at the occupied band's low edge and (1 + share) / 2 at its high edge. The centre is the mean
// frequency of the power above the noise within the occupied band.
struct OccupiedBand
{
    bool found = false;  // false when there is no power above the noise
    double low = 0;      // edges and centre in cycles per sample
    double high = 0;
    double centre = 0;
    double width() const { return high - low; }
};

// within: the band searched (cycles per sample); noisePerBin: the noise's mean |X|² in one bin
// of the spectrum. Without withCentre the centre is the middle of the edges.
OccupiedBand occupiedBand(const RunSpectrum &spectrum, double withinLow, double withinHigh, double noisePerBin,
                          double share = 0.99, bool withCentre = true);

// The bands of up to four shares of the same power at once, from one pass over the spectrum.
void occupiedBands(const RunSpectrum &spectrum, double withinLow, double withinHigh, double noisePerBin,
                   const double *shares, OccupiedBand *bands, int count, bool withCentres);
