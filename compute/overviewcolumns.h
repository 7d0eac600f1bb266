#pragma once

#include "complexsample.h"

#include <QVector>

// The whole recording at a glance: the samples cut into `binCount` runs of (nearly) equal
// length, and for each the peak and the mean power of its samples, so that a burst shorter than
// a run still shows as a peak in its run.
struct OverviewBin
{
    float peakPower = 0.0f;  // largest |x|² of the run
    double powerSum = 0.0;   // Σ |x|² of the run
    qint64 samples = 0;      // samples of the run seen so far
};

// The run sample `sample` of `sampleCount` falls into: sample · binCount / sampleCount.
int overviewBinOf(qint64 sample, qint64 sampleCount, int binCount);
// The first sample of bin `bin`, the inverse of overviewBinOf rounded up.
qint64 overviewBinStart(int bin, qint64 sampleCount, int binCount);

// Adds `count` samples starting at sample `first` of the recording to their bins.
void accumulateOverview(QVector<OverviewBin> &bins, qint64 sampleCount, const Complex32f *samples, qint64 first,
                        qint64 count);
// The same from raw signed 16-bit I/Q pairs (four bytes a sample), with the same arithmetic as
// converting them first; nothing converted is written.
void accumulateOverviewInt16(QVector<OverviewBin> &bins, qint64 sampleCount, const char *raw, qint64 first,
                             qint64 count);

// One shown column: peak and mean power in dB (−inf dB for a column of silence; NaN where no
// sample has been seen yet).
struct OverviewColumn
{
    float peakDb = 0.0f;
    float meanDb = 0.0f;
};

// The bins merged into `columns` columns the width of a strip: a column's peak is the largest of
// its bins' peaks, its mean the mean over all their samples. Bins not yet filled give NaN.
QVector<OverviewColumn> overviewColumns(const QVector<OverviewBin> &bins, int columns);
