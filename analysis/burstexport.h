#pragma once

#include "burstannotations.h"
#include "jobprogress.h"
#include "recording.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Each burst of a recording as a SigMF pair of its own: its samples with a margin before and
// after (within the recording), the recording's global fields, and one annotation, the burst's.

enum class PairFormat { Cf32, Ci16 };

struct BurstExportSettings
{
    PairFormat format = PairFormat::Cf32;  // cf32: full scale 1; ci16: full scale 32768
    double marginS = 0.005;
};

// The pair's name without its suffix: the recording's name, the burst's first sample padded so
// that the names sort by time, and its label made safe for a file name (else its kind and
// class), e.g. "capture_000123456_door_bell".
QString burstPairName(const Recording &recording, const AnnotatedBurst &burst);

// The label with anything but letters, digits, '-' and '.' as '_', runs of '_' as one, no '_' or
// '.' at either end, at most 48 characters; empty when nothing is left.
QString fileNameSafe(const QString &label);

// Writes folder/NAME.sigmf-data and folder/NAME.sigmf-meta for every burst, in order; the names
// written go to written. Stops at the first failure, with the reason naming the file. With
// progress, reports the bursts done before each and stops (true) when it is cancelled.
bool exportBurstPairs(const Recording &recording, const QVector<AnnotatedBurst> &bursts, const QString &folder,
                      const BurstExportSettings &settings, QStringList *written, QString *reason,
                      JobProgress *progress = nullptr);
