/*
 * Builds a RecordingDescription from a path. SigMF paths are read through their metadata and data
 * files, .wav files through their header, and any other file by its suffix and name.
 * describeRecordingFile then puts the caller's explicit resolution and rate over what was found.
 * It marks the result Complete only when both format and rate are known, counts samples in the
 * file as it is now, and drops annotations past the end. A Failed description is returned before
 * any of these steps.
 */
#include "recordingdescription.h"

#include "rawsamples.h"
#include "recordingname.h"
#include "regularfile.h"
#include "wavheader.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// A container's header or metadata says what it knows of the format, the rate and the centre.
void describedBy(Recording &recording, const QString &source)
{
    // Resolution 0 means unknown, so a source word is attached only to the properties the
    // container actually supplied.
    if (recording.resolution != 0)
        recording.formatSource = source;
    if (recording.sampleRate > 0)
        recording.rateSource = source;
    if (recording.hasCenterFrequency())
        recording.centerSource = source;
}

// file names the file at fault, which may be the metadata or the data; the recording keeps its
// default values.
RecordingDescription failure(const QString &file, const QString &reason)
{
    RecordingDescription description;
    description.status = RecordingDescription::Failed;
    description.file = file;
    description.reason = reason;
    return description;
}

bool readableRegularFile(const QString &path, QString &reason)
{
    // exists follows links, so a dangling link fails it; it still passes on to isRegularFile,
    // which gives that case its own reason.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        reason = QStringLiteral("no such file");
        return false;
    }
    if (QFileInfo(path).isDir()) {
        reason = QStringLiteral("is a folder, not a regular file");
        return false;
    }
    if (!isRegularFile(path, &reason))
        return false;
    QFile file(path);
    // Opening is only a check that the file can be read; the QFile closes it on return.
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    return true;
}

RecordingDescription describeSigmf(const QString &path)
{
    const QString metaPath = QFileInfo(sigmfMetaPath(path)).absoluteFilePath();
    QString dataPath = QFileInfo(sigmfDataPath(path)).absoluteFilePath();
    QString reason;
    if (!readableRegularFile(metaPath, reason))
        return failure(metaPath, reason);
    QFile metaFile(metaPath);
    // The size is checked before reading so that an oversized file is never loaded. Reading one
    // byte past the limit then catches a file that grew after the size was taken.
    if (metaFile.size() > maxSigmfMetaBytes)
        return failure(metaPath, QStringLiteral("the metadata is %1 bytes, more than the %2 a metadata file may have")
                                     .arg(metaFile.size()).arg(maxSigmfMetaBytes));
    if (!metaFile.open(QIODevice::ReadOnly))
        return failure(metaPath, metaFile.errorString());
    const QByteArray json = metaFile.read(maxSigmfMetaBytes + 1);
    if (json.size() > maxSigmfMetaBytes)
        return failure(metaPath, QStringLiteral("the metadata is larger than %1 bytes").arg(maxSigmfMetaBytes));
    SigmfMeta meta;
    if (!parseSigmfMeta(json, meta, &reason))
        return failure(metaPath, reason);
    // Metadata beside a recording of another form names it as its dataset: a file in the same
    // folder, named without any folder.
    const bool namesDataset = !meta.dataset.isEmpty() && !meta.dataset.contains(QLatin1Char('/'))
                              && meta.dataset != QLatin1String("..") && meta.dataset != QLatin1String(".")
                              && !QFileInfo::exists(dataPath);
    if (namesDataset)
        dataPath = QFileInfo(metaPath).dir().filePath(meta.dataset);
    if (!readableRegularFile(dataPath, reason))
        return failure(dataPath, QStringLiteral("the data file of this metadata: %1").arg(reason));

    RecordingDescription description;
    Recording &recording = description.recording;
    recording.path = dataPath;
    recording.metadataPath = metaPath;
    recording.resolution = meta.resolution;
    recording.sampleRate = meta.sampleRate;
    recording.centerFrequency = meta.frequency;
    // Only a named dataset carries a header; the samples of a .sigmf-data file start at byte 0.
    if (namesDataset)
        recording.dataOffset = meta.headerBytes;  // a WAV file's header, say
    describedBy(recording, RecordingSource::sigmf());
    description.file = metaPath;
    description.annotations = meta.annotations;
    description.skippedAnnotations = meta.skippedAnnotations;
    description.status = RecordingDescription::Complete;
    return description;
}

// Annotations are placed once the format, and so the end of the data, is known.
void dropAnnotationsOutside(RecordingDescription &description)
{
    // The end can be judged only once the format is known: with resolution 0, sampleCount stays 0.
    if (description.recording.resolution != 0)
        description.skippedAnnotations += dropAnnotationsPastEnd(description.annotations,
                                                                 description.recording.sampleCount);
    if (description.skippedAnnotations > 0)
        description.warnings << QStringLiteral("skipped annotations: %1 (starting past the end of the data, or with no "
                                               "whole, non-negative core:sample_start or core:sample_count)")
                                    .arg(description.skippedAnnotations);
}

RecordingDescription describeWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(path, file.errorString());
    WavLayout layout;
    QString reason;
    if (!parseWavHeader(file, layout, &reason))
        return failure(path, reason);
    RecordingDescription description;
    Recording &recording = description.recording;
    recording.path = path;
    recording.resolution = layout.resolution;
    recording.sampleRate = layout.sampleRate;
    recording.dataOffset = layout.dataOffset;
    recording.dataBytes = layout.dataBytes;
    recording.centerFrequency = layout.centerFrequency;
    describedBy(recording, RecordingSource::wav());
    // Without an auxi chunk the header knows no centre, but the name may, as for a raw file.
    if (!recording.hasCenterFrequency()) {
        const NameHints hints = nameHints(path);
        if (std::isfinite(hints.centerFrequency)) {
            recording.centerFrequency = hints.centerFrequency;
            recording.centerSource = RecordingSource::name();
        }
    }
    description.file = path;
    description.warnings = layout.warnings;
    description.status = RecordingDescription::Complete;
    return description;
}

// A headerless recording: the suffix may name the format, the name the rate and the centre.
RecordingDescription describeByName(const QString &path)
{
    RecordingDescription description;
    Recording &recording = description.recording;
    recording.path = path;
    // The suffix takes precedence over the name for the format; the rate and the centre can come
    // only from the name.
    recording.resolution = resolutionOfSuffix(QFileInfo(path).suffix());
    if (recording.resolution != 0)
        recording.formatSource = RecordingSource::suffix();
    const NameHints hints = nameHints(path);
    if (recording.resolution == 0 && hints.resolution != 0) {
        recording.resolution = hints.resolution;
        recording.formatSource = RecordingSource::name();
    }
    if (hints.sampleRate > 0) {
        recording.sampleRate = hints.sampleRate;
        recording.rateSource = RecordingSource::name();
    }
    if (std::isfinite(hints.centerFrequency)) {
        recording.centerFrequency = hints.centerFrequency;
        recording.centerSource = RecordingSource::name();
    }
    // This status is provisional; describeRecordingFile recomputes it after applying the options.
    description.status = RecordingDescription::Incomplete;
    return description;
}

} // namespace

RecordingDescription describeRecordingFile(const QString &path, const RecordingRequest &given)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    RecordingDescription description;
    if (isSigmfPath(absolute)) {
        // Each describer gets an absolute path, so every path stored in the description is
        // absolute too.
        description = describeSigmf(absolute);
    } else {
        // A headerless recording is described by its name alone; whether its file can be read is
        // the block reader's concern, as for any recording.
        const bool wav = QFileInfo(absolute).suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0;
        description = wav ? describeWav(absolute) : describeByName(absolute);
    }
    if (description.status == RecordingDescription::Failed)
        return description;

    Recording &recording = description.recording;
    // An explicit option overrides any header, metadata or name, and its source word replaces
    // theirs.
    if (given.resolution != 0) {
        recording.resolution = given.resolution;
        recording.formatSource = RecordingSource::option();
    }
    if (given.sampleRate > 0) {
        recording.sampleRate = given.sampleRate;
        recording.rateSource = RecordingSource::option();
    }
    // A WAV whose header gives rate 0, with no rate option, comes out Incomplete even though its
    // header parsed.
    const bool complete = recording.resolution != 0 && recording.sampleRate > 0;
    description.status = complete ? RecordingDescription::Complete : RecordingDescription::Incomplete;
    // The count is measured from the file's current size, and is 0 when the path is not a file.
    if (recording.resolution != 0)
        recording.sampleCount = recording.samplesNow();
    dropAnnotationsOutside(description);
    return description;
}
