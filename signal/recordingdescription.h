#pragma once

#include "recording.h"
#include "sigmfmeta.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the user said about a recording (the command line, the options of tarvix-cli): a
// resolution code and a rate, 0 where nothing was said. What is said wins over the file.
struct RecordingRequest
{
    int resolution = 0;
    qint64 sampleRate = 0;
};

struct RecordingDescription
{
    enum Status {
        Complete,    // format and rate known: the recording can be opened as it is
        Incomplete,  // readable, but the format or the rate is unknown (resolution 0, rate 0)
        Failed,      // nothing may be opened; file and reason say why
    };
    Status status = Failed;
    Recording recording;
    QVector<SigmfAnnotation> annotations;  // of a SigMF recording, in the metadata's order
    int skippedAnnotations = 0;            // left out: past the end of the data, or not placeable
    QString file;                          // the file the failure or the warnings concern
    QString reason;
    QStringList warnings;                  // what was left out or cut short to open the rest

    QString message() const { return QStringLiteral("%1: %2").arg(file, reason); }
};

// Describes the recording at path from what its files say: the SigMF metadata of a .sigmf-meta or
// .sigmf-data, the header of a .wav, or else the suffix and the name; then what given says
// overrides. Bad parts of a header or metadata (an annotation that cannot be placed, a data
// chunk longer than the file, an implausible centre) are left out with a warning, not the
// recording. Only regular files are read; the metadata's size is checked before it is read. A
// headerless recording is described from its name without reading it, so a missing one is not
// a failure here.
RecordingDescription describeRecordingFile(const QString &path, const RecordingRequest &given = RecordingRequest());
