#pragma once

#include "burst.h"
#include "jobprogress.h"
#include "recording.h"

#include <QString>
#include <QVector>

struct BurstScanResult
{
    enum Status { Finished, Cancelled, Failed };
    Status status = Finished;
    QString reason;          // why the recording could not be read
    qint64 samples = 0;      // in the recording
    QVector<Burst> bursts;   // ordered by start; none when cancelled
};

// Every burst of the recording, found by the time-frequency detector (burstscan.h) and measured
// (burstmeasure.h). The recording is read in slices on every core, so memory does not grow with
// its length. progress, when given, hears of the work done in thousandths on the calling thread,
// and its cancel() stops the work.
BurstScanResult findBursts(const Recording &recording, const BurstSettings &settings = BurstSettings(),
                           JobProgress *progress = nullptr);
