#include "recordingsearch.h"

#include "blocksearch.h"
#include "frequencyshift.h"
#include "preamblegrouper.h"
#include "rawsamples.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Reads samples [first, first + count) of the recording into out, converted, 0 where the
// recording has none. False when the file gives fewer bytes than it claimed to hold.
bool readRun(QFile &file, const Recording &recording, bool inverted, qint64 sampleCount, qint64 first,
             qint64 count, QByteArray &raw, Complex32f *out)
{
    const int b = bytesPerSample(recording.resolution);
    const qint64 lo = std::clamp<qint64>(first, 0, sampleCount);
    const qint64 hi = std::clamp<qint64>(first + count, lo, sampleCount);
    std::fill(out, out + count, Complex32f{0.0f, 0.0f});
    if (hi <= lo)
        return true;
    const qint64 bytes = (hi - lo) * b;
    if (raw.size() < bytes)
        raw.resize(int(bytes));
    if (!file.seek(recording.dataOffset + lo * b) || file.read(raw.data(), bytes) != bytes)
        return false;
    convertRawSamples(raw.constData(), hi - lo, recording.resolution, inverted, out + (lo - first));
    return true;
}

// Whole samples the recording's data holds, from the file as it is now.
qint64 availableSamples(const Recording &recording, qint64 fileSize)
{
    qint64 bytes = std::max<qint64>(0, fileSize - recording.dataOffset);
    if (recording.dataBytes >= 0)
        bytes = std::min(bytes, recording.dataBytes);
    return wholeSampleCount(bytes, recording.resolution);
}

RecordingSearchResult failure(const QString &reason)
{
    RecordingSearchResult result;
    result.status = RecordingSearchResult::Failed;
    result.reason = reason;
    return result;
}

// The positions scored per chunk and the chunk count, for a recording of sampleCount samples.
qint64 chunkLengthFor(qint64 sampleCount, qint64 lead, qint64 chunkSamples)
{
    const qint64 total = sampleCount + lead;  // positions −(L − 1) .. N − 1
    const qint64 perChunk = std::max<qint64>(1, chunkSamples);
    const qint64 chunks = std::max<qint64>(1, (total + perChunk - 1) / perChunk);
    return (total + chunks - 1) / chunks;
}

ToleranceMethod methodOf(const RecordingSearchOptions &options)
{
    return options.methodChosen ? options.method : toleranceMethod(options.settings);
}

}  // namespace

qint64 recordingSearchBytes(qint64 preambleLength, const RecordingSearchOptions &options)
{
    // The chunks of a long recording are at most chunkSamples positions; a short one's less.
    const qint64 lead = std::max<qint64>(0, preambleLength - 1);
    const qint64 chunk = std::max<qint64>(1, options.chunkSamples);
    const qint64 bufferLength = chunk + lead;
    const qint64 chunkBytes = bufferLength * qint64(sizeof(Complex32f)) + 2 * chunk * qint64(sizeof(float))
                              + bufferLength * 8 /* raw bytes of the widest format */ + (bufferLength / 256 + 1) * 8;
    return PreambleScorer::memoryBytes(preambleLength, methodOf(options)) + chunkBytes;
}

RecordingSearchResult searchRecording(const Recording &recording, const SampleBlock &preamble,
                                      const RecordingSearchOptions &options, const SearchProgress &progress)
{
    const QFileInfo info(recording.path);
    if (!info.isFile())
        return failure(QStringLiteral("not a regular file"));
    QFile file(recording.path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(file.errorString());
    RecordingSearchResult result;
    if (preamble.isEmpty())
        return result;

    const qint64 sampleCount = availableSamples(recording, file.size());
    const qint64 lead = preamble.size() - 1;
    const qint64 total = sampleCount + lead;  // positions −(L − 1) .. N − 1
    const qint64 chunkLength = chunkLengthFor(sampleCount, lead, options.chunkSamples);

    PreambleScorer scorer(preamble, methodOf(options));
    PreambleGrouper grouper;
    const qint64 bufferLength = chunkLength + lead;
    std::vector<Complex32f> samples(static_cast<size_t>(bufferLength));
    std::vector<float> scores(static_cast<size_t>(chunkLength));
    std::vector<float> powers(static_cast<size_t>(chunkLength));
    QByteArray raw;

    for (qint64 done = 0; done < total;) {
        const qint64 first = done - lead;
        const qint64 count = std::min(chunkLength, total - done);
        if (!readRun(file, recording, options.inverted, sampleCount, first, count + lead, raw, samples.data())) {
            // A file cut short meanwhile ends the search where it is: what was found stays.
            const qint64 samplesNow = availableSamples(recording, QFileInfo(recording.path).size());
            if (samplesNow >= sampleCount)
                return failure(QStringLiteral("read error at sample %1: %2").arg(std::max<qint64>(first, 0)).arg(file.errorString()));
            result.status = RecordingSearchResult::Shrunk;
            result.samplesNow = samplesNow;
            result.reason = QStringLiteral("the recording shrank from %1 to %2 samples during the search; the search "
                                           "ended at sample %3")
                                .arg(sampleCount)
                                .arg(samplesNow)
                                .arg(std::max<qint64>(first, 0));
            break;
        }
        if (options.shift != 0)
            shiftFrequency(samples.data(), count + lead, float(options.shift), 0.0f);
        scorer.score(samples.data(), count + lead, 0, count, scores.data(), powers.data());

        // The floor of the chunk's own samples, those of the file among its positions.
        const qint64 own = std::max<qint64>(0, -first);
        const qint64 ownEnd = std::min(count, sampleCount - first);
        const double gate = gatePower(powerLevels(samples.data() + own, std::max<qint64>(0, ownEnd - own)));
        addCandidates(grouper, first, scores.data(), powers.data(), count, options.settings.threshold, gate);

        done += count;
        if (progress && !progress(done, total)) {
            result.status = RecordingSearchResult::Cancelled;
            break;
        }
    }
    // A cancelled search's last group may still grow; one cut short by the file has nothing more.
    if (result.status != RecordingSearchResult::Cancelled)
        grouper.finish();
    for (int i = 0; i < grouper.peaks().size(); ++i) {
        const qint64 position = std::max<qint64>(0, grouper.peaks().at(i));
        const float score = grouper.peakScores().at(i);
        if (!result.positions.isEmpty() && result.positions.last() == position) {
            result.scores.last() = std::max(result.scores.last(), score);
            continue;
        }
        result.positions.append(position);
        result.scores.append(score);
    }
    return result;
}
