/*
 * Locates a recording's samples in its file and reads runs of them through the raw sample reader,
 * taking the layout from the recording's dataOffset, dataBytes and resolution.
 */
#include "recordingsamples.h"

#include "rawsamples.h"

#include <QFile>
#include <algorithm>

SampleSpan sampleSpanOf(const Recording &recording)
{
    SampleSpan span;
    span.dataOffset = recording.dataOffset;
    span.dataBytes = recording.dataBytes;
    return span;
}

qint64 recordingSampleCount(const Recording &recording, qint64 fileSize)
{
    // A negative offset counts as 0 and a negative dataBytes means "to the end": offset 44, file
    // 1044 bytes, dataBytes -1 gives 1000 bytes.
    const qint64 afterOffset = std::max<qint64>(0, fileSize - std::max<qint64>(0, recording.dataOffset));
    const qint64 bytes = recording.dataBytes >= 0 ? std::min(recording.dataBytes, afterOffset) : afterOffset;
    return wholeSampleCount(bytes, recording.resolution);
}

qint64 readRecordingSamples(QFile &file, const Recording &recording, qint64 first, qint64 count, Complex32f *out)
{
    return readSampleRun(file, recording.resolution, sampleSpanOf(recording), first, count, false, out);
}
