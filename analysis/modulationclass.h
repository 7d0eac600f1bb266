#pragma once

#include "burst.h"
#include "complexsample.h"
#include "fftplan.h"

#include <QtGlobal>

#include <limits>
#include <vector>

// The modulation of a burst from its band signal (its band at 0 Hz, decimated) over exactly its
// own samples, and the timing where the class allows:
// - ook: the envelope falls to the noise for stretches, gaps longer than a phase change's dip
//   filling a tenth of the burst;
// - cw: the power gathers in one line of the spectrum;
// - psk: the power of the signal squared (which takes away a phase of 0 or π) gathers in one
//   line, the signal's own does not;
// - fsk: the instantaneous frequency forms two clusters well apart;
// - unknown: none of these.
struct ModulationEstimate
{
    Modulation modulation = Modulation::Unknown;
    double element = std::numeric_limits<double>::quiet_NaN();  // band samples
    double symbol = std::numeric_limits<double>::quiet_NaN();   // band samples
    double centre = std::numeric_limits<double>::quiet_NaN();   // fsk: between the two tones, cycles per band sample
};

// noisePower: the noise's mean power in the band signal; resolution: its samples per the
// inverse of its band's width, about the time a change of level or phase takes in it.
ModulationEstimate estimateModulation(const std::vector<Complex32f> &band, double noisePower, double resolution);

// The buffers of its transforms and passes, kept from one burst to the next by whoever measures
// many (a fresh buffer of a long burst costs a page fault per 4 KB).
struct ModulationWorkspace
{
    FftBuffer bins;
    qint64 capacity = 0;
    std::vector<float> amplitude, steps, values;
    std::vector<quint32> selection;
    std::vector<char> on;
    std::vector<int> stretchOf;
};
ModulationEstimate estimateModulation(const std::vector<Complex32f> &band, double noisePower, double resolution,
                                      ModulationWorkspace &work);
// The same over count samples from band.
ModulationEstimate estimateModulation(const Complex32f *band, qint64 count, double noisePower, double resolution,
                                      ModulationWorkspace &work);
