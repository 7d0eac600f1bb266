#pragma once

#include "burst.h"

#include <QVector>
#include <limits>

// Which bursts a user wants to see: a frequency range for the burst's centre (absolute where the
// capture's centre is known, else relative to it, as the burst list shows it), a least SNR, a
// least duration and one class. Bounds left at their defaults pass everything.
struct BurstFilter
{
    static constexpr double open = std::numeric_limits<double>::infinity();

    double lowHz = -open;
    double highHz = open;
    double minSnrDb = -open;
    double minDurationS = 0.0;
    bool anyModulation = true;
    Modulation modulation = Modulation::Unknown;

    bool operator==(const BurstFilter &o) const
    {
        return lowHz == o.lowHz && highHz == o.highHz && minSnrDb == o.minSnrDb && minDurationS == o.minDurationS
               && anyModulation == o.anyModulation && (anyModulation || modulation == o.modulation);
    }
    bool operator!=(const BurstFilter &o) const { return !(*this == o); }
};

// The burst's centre as the list shows it: centreHz + offset where the centre is finite, else the offset.
double burstFrequency(const Burst &burst, double centreHz);

// A burst with an unknown measurement passes only while its bound is open.
bool burstPasses(const BurstFilter &filter, const Burst &burst, qint64 sampleRate, double centreHz);

// The bursts that pass, in their order.
QVector<Burst> filterBursts(const QVector<Burst> &bursts, const BurstFilter &filter, qint64 sampleRate,
                            double centreHz);
