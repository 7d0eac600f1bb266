#pragma once

// Where things are in the generated demo set, so that tests can find the bursts without
// searching for them. tools/make_demo.cpp writes the files from these constants.
//
// Files (all in the demo folder, TARVIX_DEMO_DIR in the tests):
//   demo.sgn      16-bit I/Q, SampleCount samples: carrier, noise and BurstCount bursts
//   demo.pos      markers at some of the burst starts (see MarkedBursts)
//   demo2.sgn     16-bit I/Q, Demo2SampleCount samples, another carrier and one burst
//   preamble.pre  the preamble alone, 16-bit I/Q, PreambleLength samples
// Every burst is the preamble followed by DataLength samples of two-tone FSK.

namespace DemoLayout {

constexpr int SampleRate = 48000;

constexpr int SampleCount = 480000; // 10 s
constexpr double CarrierHz = 6000.0;
constexpr double CarrierAmplitude = 2000.0;
constexpr double NoiseSigma = 30.0; // per component

constexpr int BurstCount = 5;
constexpr int BurstStarts[BurstCount] = {40000, 120000, 230000, 310000, 420000};

// The preamble: pseudo-random QPSK chips, each held for SamplesPerChip samples.
constexpr int PreambleChips = 64;
constexpr int SamplesPerChip = 4;
constexpr int PreambleLength = PreambleChips * SamplesPerChip; // 256
constexpr double PreambleAmplitude = 6000.0; // magnitude of each complex chip

// The data after the preamble: continuous-phase FSK at +/- DataToneHz.
constexpr int DataLength = 4000;
constexpr int DataSymbolLength = 40;
constexpr double DataToneHz = 12000.0;
constexpr double DataAmplitude = 4000.0;
constexpr int BurstLength = PreambleLength + DataLength;

constexpr int Demo2SampleCount = 96000; // 2 s
constexpr double Demo2CarrierHz = -9000.0;
constexpr int Demo2BurstStart = 50000;

// Markers of demo.pos, one line each: "<position> <colour> <label>".
struct Marker { int burst; const char *color; const char *label; };
constexpr int MarkerCount = 4;
constexpr Marker MarkedBursts[MarkerCount] = {
    {0, "#ff0000", "Burst"},
    {1, "#00a0ff", "Start"},
    {2, "#ff0000", "Burst"},
    {3, "#00a0ff", "Start"},
};

constexpr unsigned long long Seed = 0x5461727669785EEDull;

} // namespace DemoLayout
