#pragma once

#include "overviewcolumns.h"
#include "recording.h"

#include <QString>
#include <QVector>
#include <functional>

// The one pass over a whole recording that an overview needs, made the same way by the window's
// background worker and by the command line.

// Samples of the recording's data as the file holds them now: a header skipped, a data chunk's
// length kept, a trailing partial sample left out. 0 when the file cannot be found.
qint64 overviewSampleCount(const Recording &recording);

struct OverviewScanResult
{
    enum Status { Finished, Cancelled, Unreadable };
    Status status = Finished;
    QString reason;  // why the file could not be read
};

// Samples read at a time: the pass reports and can stop between chunks.
constexpr qint64 kOverviewChunkSamples = 1 << 18;

// Reads samples 0 .. sampleCount − 1 of the recording chunk by chunk into bins (their number is
// bins.size()). After each chunk, chunkDone is told how many samples are in the bins so far; it
// returns false to stop the pass, which then ends Cancelled with the bins as far as they got.
OverviewScanResult scanOverview(const Recording &recording, qint64 sampleCount, QVector<OverviewBin> &bins,
                                const std::function<bool(qint64 samplesDone)> &chunkDone);
