/*
 * Counts the whole samples a recording's span holds, for a given file size or for its file as it
 * is now.
 */
#include "recording.h"

#include "rawsamples.h"

#include <QFileInfo>

#include <algorithm>

qint64 samplesInSpan(const SampleSpan &span, qint64 fileSize, int resolution)
{
    const qint64 afterOffset = std::max<qint64>(fileSize - std::max<qint64>(span.dataOffset, 0), 0);
    // With offset 44, dataBytes -1 and a 1044-byte file at 16-bit, 1000 bytes remain, which is 250
    // samples.
    const qint64 bytes = span.dataBytes >= 0 ? std::min(span.dataBytes, afterOffset) : afterOffset;
    return wholeSampleCount(bytes, resolution);
}

qint64 Recording::samplesNow() const
{
    const QFileInfo info(path);
    return info.isFile() ? samplesIn(info.size()) : 0;
}
