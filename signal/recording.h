#pragma once

#include <QString>
#include <QtGlobal>
#include <cmath>
#include <limits>

// Resolution codes, as the format dialog, the block reader and the converter use them: bits per
// component for the signed formats (8, 16) and the float format (32). Unsigned 8-bit, which the
// field's RTL-SDR recordings use, has a code of its own so that 8 keeps meaning signed 8-bit.
constexpr int ResolutionS8 = 8;
constexpr int ResolutionS16 = 16;
constexpr int ResolutionF32 = 32;
constexpr int ResolutionU8 = 108;

// Where a property of a recording came from; these words are also what the command line prints.
namespace RecordingSource {
inline QString dialog() { return QStringLiteral("dialog"); }
inline QString option() { return QStringLiteral("option"); }
inline QString suffix() { return QStringLiteral("suffix"); }
inline QString name() { return QStringLiteral("name"); }
inline QString sigmf() { return QStringLiteral("sigmf"); }
inline QString wav() { return QStringLiteral("wav"); }
} // namespace RecordingSource

// Where the samples lie in a file with a header: dataOffset bytes before sample 0, then dataBytes
// bytes of samples (-1: to the end of the file).
struct SampleSpan
{
    qint64 dataOffset = 0;
    qint64 dataBytes = -1;
};

// Whole samples of resolution that span holds in a file of fileSize bytes: the header skipped, a
// data chunk's length kept, a trailing partial sample left out.
qint64 samplesInSpan(const SampleSpan &span, qint64 fileSize, int resolution);

// What is known of one open recording: everything the block reader, the views and the command
// line need to read and label it. A value: copying it copies nothing but the description.
struct Recording
{
    QString path;                 // the file the samples are read from (for SigMF, the .sigmf-data)
    QString metadataPath;         // the .sigmf-meta beside it, when the recording has one
    int resolution = ResolutionS16;
    qint64 sampleRate = 0;        // Hz; 0 while unknown
    double centerFrequency = std::numeric_limits<double>::quiet_NaN();  // capture centre, Hz
    qint64 dataOffset = 0;        // bytes before sample 0 (a WAV header, say)
    qint64 dataBytes = -1;        // bytes of sample data from dataOffset; -1: to the end of the file
    qint64 sampleCount = 0;       // whole samples in the data

    QString formatSource;         // RecordingSource words; empty while unknown
    QString rateSource;
    QString centerSource;

    bool hasCenterFrequency() const { return std::isfinite(centerFrequency); }

    SampleSpan span() const { return SampleSpan{dataOffset, dataBytes}; }
    // Whole samples of the data in a file of fileSize bytes.
    qint64 samplesIn(qint64 fileSize) const { return samplesInSpan(span(), fileSize, resolution); }
    // The same of its file as it is now; 0 when that is no file.
    qint64 samplesNow() const;
    // Cycles per sample that moving hz to 0 Hz shifts by, in the block's single precision; 0
    // while the rate is unknown.
    float relativeFrequency(double hz) const { return hz != 0.0 && sampleRate > 0 ? float(hz) / float(sampleRate) : 0.0f; }
};
