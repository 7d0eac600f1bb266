#pragma once

#include "levelquantiles.h"

#include <QtGlobal>
#include <vector>

// Each bin's noise floor and thresholds, from the low quantile of its levels over time. A bin
// whose quantile stands more than 15 dB above the median of its neighbours' holds a carrier that
// never stops for long: its bursts are found against its own floor (the carrier), and the
// carrier itself against the neighbours' floor as a burst of its own, so a transmission that
// never stops is still found. (A transmitter that keys off only to 20 dB or so below its level,
// busy most of the time, raises its bins' floor by less: its bursts are found against that.) The bins at the capture centre are left out of
// that rule, where receivers leave a spur of their own.
class BinFloors
{
public:
    // fraction: the quantile LevelQuantiles keeps; thresholdDb: above the mean noise power.
    BinFloors(int bins, int rawBase, double fraction, double thresholdDb);

    // The floors and thresholds from the quantiles now; with refreshNeighbours also the
    // neighbours' medians, which change as slowly as the floors but cost most.
    void update(const LevelQuantiles &quantiles, bool refreshNeighbours = true);

    const quint8 *threshold() const { return threshold_.data(); }
    const quint8 *strong() const { return strong_.data(); }   // threshold + 3 dB
    // For carrier bins the carrier's thresholds, for the others 255: no cell passes them.
    const quint8 *carrierThreshold() const { return carrierThreshold_.data(); }
    const quint8 *carrierStrong() const { return carrierStrong_.data(); }
    // Per bin 1 where a carrier is: bursts crossing it are not split by it.
    const quint8 *carrier() const { return carrier_.data(); }
    const float *noise() const { return noise_.data(); }       // mean noise power |X|² per bin
    bool hasCarrier() const { return carriers > 0; }

private:
    int thresholdLevel(double quantileLevel, double mean) const;

    int bins;
    int rawBase;
    double meanOfQuantile;  // mean noise power / the quantile's power, for the levels' averaged powers
    double thresholdGain;
    int neighbours;
    std::vector<double> quantile;
    std::vector<double> around;  // per bin: the median of its neighbours' quantiles
    int carriers = 0;
    std::vector<quint8> threshold_;
    std::vector<quint8> strong_;
    std::vector<quint8> carrierThreshold_;
    std::vector<quint8> carrierStrong_;
    std::vector<quint8> carrier_;
    std::vector<float> noise_;
};
