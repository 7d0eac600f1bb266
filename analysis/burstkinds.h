#pragma once

#include "burst.h"
#include "demodulation.h"

#include <QVector>
#include <string>

// Bursts grouped by what sent them. A device sends the same class, band, rate and timings, and
// rows of the same lengths each time; only a counter or a reading in its bits changes. So a burst
// joins a kind when its class agrees and its centre, duration, rate and decoded bits lie within
// tolerances of the kind's medians (chosen by measurement on generated survey recordings; see
// bench/README.md), the closest such kind when several fit. A weak burst's bits, and the rate
// they were read at, are too often wrong to count: it is compared by its measurements alone.

struct KindFeatures
{
    Modulation modulation = Modulation::Unknown;
    double centreHz = Burst::unknown;     // relative to the capture centre
    double bandwidthHz = Burst::unknown;
    double rate = Burst::unknown;         // elements per second: the rate the bits were read at, else measured
    double measuredRate = Burst::unknown; // the burst's own measured rate, before any reading
    double durationS = 0;
    double snrDb = Burst::unknown;        // in the burst's band; unknown counts as strong
    LineCoding coding = LineCoding::None;
    int bits = 0;                         // of all rows together; 0 when nothing was decoded
    std::string row;                      // the longest row
};

KindFeatures kindFeaturesOf(const Burst &burst, const Demodulation &demodulation, double sampleRate);

// The kind of every burst, in the same order: 1 the largest, ties by the earliest burst. Depends
// only on the features and their order, so the same list always gives the same kinds.
QVector<int> groupKinds(const QVector<KindFeatures> &features);
