#include "overviewscan.h"

#include "blockfile.h"
#include "rawsamples.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {

// 16-bit samples are summed straight from the bytes read, so the pass costs little more than the
// read itself. Samples the file no longer supplies (it shrank) count as 0, as the block reader has them.
void readInt16Slice(QFile &file, const SampleSpan &span, qint64 sampleCount, qint64 first, qint64 count, char *raw,
                    QVector<OverviewBin> &bins)
{
    const qint64 bytes = count * 4;
    qint64 got = 0;
    // Slices follow each other: a seek only where the file is not already there.
    const qint64 at = std::max<qint64>(0, span.dataOffset) + first * 4;
    if (file.pos() == at || file.seek(at))
        got = std::max<qint64>(0, file.read(raw, bytes));
    std::memset(raw + got, 0, size_t(bytes - got));
    accumulateOverviewInt16(bins, sampleCount, raw, first, count);
}

// One chunk a slice at a time, so the samples are summed while they are still in the cache.
void readChunk(QFile &file, int resolution, const SampleSpan &span, qint64 sampleCount, qint64 first, qint64 count,
               SampleBlock &scratch, QVector<OverviewBin> &bins)
{
    // Raw 16-bit samples take half the room of converted ones: twice as many fit the scratch,
    // and fewer reads cost fewer calls into the system.
    const qint64 slice = resolution == ResolutionS16 ? qint64(scratch.size()) * 2 : qint64(scratch.size());
    for (qint64 done = 0; done < count; done += slice) {
        const qint64 n = std::min<qint64>(slice, count - done);
        if (resolution == ResolutionS16) {
            readInt16Slice(file, span, sampleCount, first + done, n, reinterpret_cast<char *>(scratch.data()), bins);
            continue;
        }
        readSampleRun(file, resolution, span, first + done, n, false, scratch.data());
        accumulateOverview(bins, sampleCount, scratch.constData(), first + done, n);
    }
}

} // namespace

qint64 overviewSampleCount(const Recording &recording)
{
    return recording.samplesNow();
}

OverviewScanResult scanOverview(const Recording &recording, qint64 sampleCount, QVector<OverviewBin> &bins,
                                const std::function<bool(qint64 samplesDone)> &chunkDone)
{
    OverviewScanResult result;
    // A FIFO in the recording's place would block the open for ever.
    QFile file(recording.path);
    // Unbuffered: the slices are large, a second copy through the file's buffer would only cost.
    if (!isRegularFile(recording.path, &result.reason) || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (result.reason.isEmpty())
            result.reason = file.errorString();
        result.status = OverviewScanResult::Unreadable;
        return result;
    }
    const SampleSpan span = recording.span();
    constexpr qint64 sliceSamples = 32 * 1024;
    SampleBlock scratch(int(std::min(sliceSamples, std::max<qint64>(sampleCount, 1))));
    for (qint64 first = 0; first < sampleCount; first += kOverviewChunkSamples) {
        const qint64 count = std::min(kOverviewChunkSamples, sampleCount - first);
        readChunk(file, recording.resolution, span, sampleCount, first, count, scratch, bins);
        if (!chunkDone(first + count)) {
            result.status = first + count < sampleCount ? OverviewScanResult::Cancelled : OverviewScanResult::Finished;
            return result;
        }
    }
    return result;
}
