#include "overviewscan.h"

#include "blockfile.h"
#include "rawsamples.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

SampleSpan spanOf(const Recording &recording)
{
    SampleSpan span;
    span.dataOffset = recording.dataOffset;
    span.dataBytes = recording.dataBytes;
    return span;
}

} // namespace

qint64 overviewSampleCount(const Recording &recording)
{
    const QFileInfo info(recording.path);
    if (!info.isFile())
        return 0;
    const qint64 afterOffset = std::max<qint64>(0, info.size() - std::max<qint64>(0, recording.dataOffset));
    const qint64 bytes = recording.dataBytes >= 0 ? std::min(recording.dataBytes, afterOffset) : afterOffset;
    return wholeSampleCount(bytes, recording.resolution);
}

OverviewScanResult scanOverview(const Recording &recording, qint64 sampleCount, QVector<OverviewBin> &bins,
                                const std::function<bool(qint64 samplesDone)> &chunkDone)
{
    OverviewScanResult result;
    // A FIFO in the recording's place would block the open for ever.
    QFile file(recording.path);
    if (!isRegularFile(recording.path, &result.reason) || !file.open(QIODevice::ReadOnly)) {
        if (result.reason.isEmpty())
            result.reason = file.errorString();
        result.status = OverviewScanResult::Unreadable;
        return result;
    }
    const SampleSpan span = spanOf(recording);
    SampleBlock chunk(int(std::min(kOverviewChunkSamples, std::max<qint64>(sampleCount, 0))));
    for (qint64 first = 0; first < sampleCount; first += kOverviewChunkSamples) {
        const qint64 count = std::min(kOverviewChunkSamples, sampleCount - first);
        readSampleRun(file, recording.resolution, span, first, count, false, chunk.data());
        accumulateOverview(bins, sampleCount, chunk.constData(), first, count);
        if (!chunkDone(first + count)) {
            result.status = first + count < sampleCount ? OverviewScanResult::Cancelled : OverviewScanResult::Finished;
            return result;
        }
    }
    return result;
}
