#pragma once

#include "complexsample.h"
#include "preamblescorer.h"
#include "preamblesettings.h"
#include "recording.h"

#include <QString>
#include <QVector>

#include <functional>

struct RecordingSearchOptions
{
    PreambleSearchSettings settings;
    ToleranceMethod method = ToleranceMethod::Off;  // overrides settings.frequencyTolerance when
    bool methodChosen = false;                      // methodChosen (for measurements only)
    bool inverted = false;   // conjugate the samples, as the block reader's Inv does
    double shift = 0;        // cycles per sample moved to 0 Hz, as the block reader's centre shift
    qint64 chunkSamples = qint64(1) << 20;  // positions scored per read
    int lanes = 1;  // chunks scored at once, each on a core of its own
};

struct RecordingSearchResult
{
    // Shrunk: the recording's file became shorter while it was searched; the search ended there,
    // with the copies found before it, and reason says so.
    enum Status { Finished, Cancelled, Failed, Shrunk };
    Status status = Finished;
    QVector<qint64> positions;  // where copies start, ascending (so far, when cancelled or shrunk)
    QVector<float> scores;      // the score at each position
    QString reason;             // why it failed or ended early
    qint64 samplesNow = -1;     // Shrunk: the samples the recording holds now
};

// Called after every chunk with the positions scored so far and in all; false cancels. It runs
// on the searching thread.
using SearchProgress = std::function<bool(qint64 done, qint64 total)>;

// Bytes a search of a whole recording for a preamble of this length holds at its peak, known
// before anything is allocated: a scorer and one chunk's samples and scores for every lane.
qint64 recordingSearchBytes(qint64 preambleLength, const RecordingSearchOptions &options);

// Searches the whole recording for copies of the preamble, chunk by chunk through a buffer of a
// fixed size. Each chunk scores its own run of positions and reads the L − 1 samples after it
// once more, so a copy across a chunk boundary is scored whole and exactly once; groups are
// formed across chunks, in order, however many lanes score them. The noise floor is each chunk's
// own; the chunks are equal in size to within one sample, so none is too short to have one.
// Positions and the treatment of the ends
// are those of a block search over the whole file. A file that gives fewer bytes than it held
// when the search began ends it as Shrunk (when it shrank) or Failed (the system's reason).
RecordingSearchResult searchRecording(const Recording &recording, const SampleBlock &preamble,
                                      const RecordingSearchOptions &options, const SearchProgress &progress = {});
