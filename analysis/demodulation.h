#pragma once

#include "burst.h"
#include "complexsample.h"
#include "linecoding.h"

#include <QtGlobal>
#include <limits>

// A burst from its samples to its bits: its levels decided by its class (keyedlevels.h), their
// timing and line coding recognised (linecoding.h), each parameter fitted to this burst alone.
// Phase keying is differential: its symbols are nrz unless another coding is given, and a phase
// reversal from one symbol to the next is 1 (a row holds one bit fewer than its symbols).

struct DemodSettings
{
    Modulation modulation = Modulation::Unknown;  // Unknown: the burst's class (ook, fsk, psk tried in turn when it has none)
    LineCoding coding = LineCoding::None;         // None: recognised
    double symbolRate = std::numeric_limits<double>::quiet_NaN();  // symbols per second; NaN: estimated
};

struct Demodulation
{
    static constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    Modulation modulation = Modulation::Unknown;
    LineCoding coding = LineCoding::None;   // None: nothing decoded, no rows
    double symbolRate = unknown;            // nrz and manchester
    double shortUs = unknown;               // pwm: the pulses', ppm: the gaps' two widths
    double longUs = unknown;
    double deviationHz = unknown;           // fsk
    std::vector<std::string> rows;

    // Where the bits came from, counted from the first sample given: the decided levels (runs from
    // levelsStart on), the two levels' values in the measure decided on (keyedlevels.h; the
    // threshold lies midway) and each bit's span, one list per row.
    qint64 levelsStart = 0;
    std::vector<LevelRun> levels;
    double lowLevel = unknown;
    double highLevel = unknown;
    std::vector<std::vector<BitSpan>> bitSpans;

    bool decoded() const { return coding != LineCoding::None && !rows.empty(); }
};

// The levels' and the bits' places moved by offset samples: counted from another first sample.
void shiftPlaces(Demodulation &d, qint64 offset);

// samples: the burst with its centre at (or near) 0 Hz; modulation: its class as measured;
// elementSamples: its shortest pulse or symbol as the scan measured it (smoothings far shorter,
// which noise splits into runs and only the longer ones decode, are not tried), NaN when none.
Demodulation demodulate(const Complex32f *samples, qint64 count, double sampleRate, Modulation modulation,
                        const DemodSettings &settings = DemodSettings(),
                        double elementSamples = std::numeric_limits<double>::quiet_NaN());
