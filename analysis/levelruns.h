#pragma once

#include <QtGlobal>
#include <limits>
#include <vector>

// A keyed burst as the stretches of its decided levels: what the line decoding reads its bits from.

struct LevelRun
{
    static constexpr int NoCarrier = -1;  // frequency or phase keying: nothing transmitted here
    int level = 0;                        // 1: on, the upper tone or the first phase; 0: the other
    qint64 samples = 0;
};

struct KeyedLevels
{
    std::vector<LevelRun> runs;   // begins and ends with the burst's signal, not its silence
    double deviationHz = std::numeric_limits<double>::quiet_NaN();  // fsk: each tone's distance from their middle
    qint64 first = 0;  // where the first run begins in the samples decided
    // The two levels in the measure decided on (ook: the envelope, fsk: radians per sample,
    // psk: the phase's projection at unit power); the threshold lies midway.
    double low = std::numeric_limits<double>::quiet_NaN();
    double high = std::numeric_limits<double>::quiet_NaN();
};

// The runs of the signs of u (positive: level 1), a level changing only once u has passed the
// other side by hysteresis; where carrier is given and false, the level is NoCarrier.
std::vector<LevelRun> sliceLevels(const std::vector<float> &u, float hysteresis, const std::vector<char> *carrier = nullptr);

// Runs shorter than minimum samples (a glitch of noise) merged into the run before them.
std::vector<LevelRun> mergeShortRuns(const std::vector<LevelRun> &runs, qint64 minimum);

// Runs shorter than minimum (a dip or a spike of noise) merged away, the shortest first, each with
// the runs on both sides of it: a pulse broken by a dip is one pulse again.
std::vector<LevelRun> mergeGlitches(const std::vector<LevelRun> &runs, qint64 minimum);

// Leading and trailing runs at level at most below dropped; returns the samples dropped in front.
qint64 trimRuns(std::vector<LevelRun> &runs, int below);

// The moving mean of v over window samples (centred), in place.
void movingMean(std::vector<float> &v, int window);
