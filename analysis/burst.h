#pragma once

#include <QString>
#include <QtGlobal>
#include <limits>

// One burst of a recording: a stretch of time and a band of frequencies where something was
// transmitted, as the detector found it and the measurements describe it.

enum class Modulation { Unknown, Ook, Fsk, Psk, Cw };

// The class's word as the outputs write it: ook, fsk, psk, cw, unknown.
QString modulationName(Modulation modulation);

struct Burst
{
    static constexpr double unknown = std::numeric_limits<double>::quiet_NaN();

    qint64 start = 0;            // first sample
    qint64 samples = 0;          // length in samples
    double offsetHz = unknown;   // centre, relative to the capture centre
    double lowHz = unknown;      // occupied band (99 % of the power), relative to the capture centre
    double highHz = unknown;
    double bandwidthHz = unknown;
    double peakDbfs = unknown;   // highest and mean power in the band, dB relative to full scale
    double meanDbfs = unknown;
    double snrDb = unknown;      // the burst's power against the noise floor in its band
    Modulation modulation = Modulation::Unknown;
    double elementUs = unknown;  // shortest pulse or symbol
    double symbolRate = unknown; // symbols per second
    bool cut = false;            // begins at the recording's first sample or ends at its last
};

struct BurstSettings
{
    double thresholdDb = 6.0;      // a time-frequency cell's power above its bin's mean noise power
    double minDurationS = 0.00075; // shorter bursts are dropped
    double holdS = 0.010;          // gaps up to this long on overlapping frequencies stay within one burst
    int frameSize = 0;             // samples per transform frame; 0: chosen from the sample rate
};

// The frame size the detector uses: the setting's, or a power of two near 256 µs at this rate
// (64 .. 4096 samples).
int burstFrameSize(const BurstSettings &settings, qint64 sampleRate);

// The amplitude of one component at full scale (0 dBFS is a complex tone of this amplitude):
// 127.5 for unsigned 8-bit, 128 for signed 8-bit, 32768 for 16-bit, 1 for float samples.
double fullScaleOf(int resolution);
