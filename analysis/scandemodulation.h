#pragma once

#include "burstdetector.h"
#include "demodulation.h"

#include <QVector>

struct ScanDemodulation
{
    BurstScanResult scan;
    QVector<Demodulation> results;  // one per burst of the scan, in its order; none unless it finished
};

// Every burst of the recording found (burstdetector.h) and demodulated by a BurstDemodulator: the
// results of one after the other, but on every core, the longest bursts taken up first so that no
// core is left with a long one at the end, and very long ones one at a time so that memory stays
// about what one thread needs. rowsOnly: the levels and the bits' spans are left out (a long list
// then holds only rows and timings). A recording that cannot be read for demodulation makes the
// scan Failed with the reason. progress, when given, hears of the scan in the first four fifths of
// its range and of the demodulation in the last fifth, on the calling thread; its cancel() stops
// both.
ScanDemodulation findAndDemodulateBursts(const Recording &recording, const BurstSettings &burstSettings,
                                         const DemodSettings &demodSettings, bool rowsOnly,
                                         JobProgress *progress = nullptr);

// The given bursts demodulated as findAndDemodulateBursts does after its scan, into results (one
// per burst, in their order); false when the recording cannot be read (reason, without the
// file's name) or progress was cancelled. progress, when given, hears of the last fifth of its
// range.
bool demodulateEveryBurst(const Recording &recording, const QVector<Burst> &bursts, const DemodSettings &settings,
                          bool rowsOnly, JobProgress *progress, QVector<Demodulation> &results, QString *reason);
