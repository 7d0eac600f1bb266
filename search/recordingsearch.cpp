#include "recordingsearch.h"

#include "blocksearch.h"
#include "frequencyshift.h"
#include "preamblegrouper.h"
#include "blockfile.h"
#include "rawsamples.h"
#include "workerthreads.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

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

int lanesOf(const RecordingSearchOptions &options)
{
    return std::max(1, options.lanes);
}

// One chunk in the making: its own file handle, scorer and buffers, so that chunks are scored
// side by side.
struct Lane
{
    Lane(const QString &path, const SampleBlock &preamble, ToleranceMethod method, qint64 bufferLength,
         qint64 chunkLength)
        : file(path), scorer(preamble, method), samples(size_t(bufferLength)), scores(size_t(chunkLength)),
          powers(size_t(chunkLength))
    {
    }

    QFile file;
    PreambleScorer scorer;
    std::vector<Complex32f> samples;
    std::vector<float> scores;
    std::vector<float> powers;
    qint64 first = 0;  // the chunk's first position
    qint64 count = 0;  // its positions
    double gate = 0;
    bool cutShort = false;  // the file supplied less than the search began with
};

// Reads the chunk's samples (its positions and the L − 1 after them) and scores its positions,
// with the floor of its own samples, those of the file among its positions.
void scoreChunk(Lane &lane, const Recording &recording, const SampleSpan &span, qint64 sampleCount, qint64 lead,
                const RecordingSearchOptions &options)
{
    const qint64 n = lane.count + lead;
    bool complete = true;
    const qint64 samplesNow = readSampleRun(lane.file, recording.resolution, span, lane.first, n, options.inverted,
                                            lane.samples.data(), vec::Stores::Cached, &complete);
    lane.cutShort = !complete || std::min(lane.first + n, sampleCount) > samplesNow;
    if (lane.cutShort)
        return;
    shiftFrequency(lane.samples.data(), n, float(options.shift));
    lane.scorer.score(lane.samples.data(), n, 0, lane.count, lane.scores.data(), lane.powers.data());
    const qint64 own = std::max<qint64>(0, -lane.first);
    const qint64 ownEnd = std::min(lane.count, sampleCount - lane.first);
    lane.gate = gatePower(powerLevels(lane.samples.data() + own, std::max<qint64>(0, ownEnd - own)));
}

}  // namespace

qint64 recordingSearchBytes(qint64 preambleLength, const RecordingSearchOptions &options)
{
    // The chunks of a long recording are at most chunkSamples positions; a short one's less.
    const qint64 lead = std::max<qint64>(0, preambleLength - 1);
    const qint64 chunk = std::max<qint64>(1, options.chunkSamples);
    const qint64 bufferLength = chunk + lead;
    const qint64 chunkBytes = bufferLength * qint64(sizeof(Complex32f)) + 2 * chunk * qint64(sizeof(float))
                              + (bufferLength / 256 + 1) * 8;
    return lanesOf(options) * (PreambleScorer::memoryBytes(preambleLength, methodOf(options)) + chunkBytes);
}

RecordingSearchResult searchRecording(const Recording &recording, const SampleBlock &preamble,
                                      const RecordingSearchOptions &options, const SearchProgress &progress)
{
    const QFileInfo info(recording.path);
    if (!info.isFile())
        return failure(QStringLiteral("not a regular file"));
    RecordingSearchResult result;
    if (preamble.isEmpty())
        return result;

    // The search keeps to the samples the recording held when it began.
    const qint64 sampleCount = recording.samplesIn(info.size());
    SampleSpan span = recording.span();
    span.dataBytes = sampleCount * bytesPerSample(recording.resolution);
    const qint64 lead = preamble.size() - 1;
    const qint64 total = sampleCount + lead;  // positions −(L − 1) .. N − 1
    const qint64 chunkLength = chunkLengthFor(sampleCount, lead, options.chunkSamples);
    const qint64 chunks = (total + chunkLength - 1) / chunkLength;
    const int laneCount = int(std::min<qint64>(lanesOf(options), chunks));

    std::vector<std::unique_ptr<Lane>> lanes;
    for (int k = 0; k < laneCount; ++k) {
        lanes.push_back(std::make_unique<Lane>(recording.path, preamble, methodOf(options), chunkLength + lead, chunkLength));
        if (!lanes.back()->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return failure(lanes.back()->file.errorString());
    }
    PreambleGrouper grouper;
    for (qint64 done = 0; done < total && result.status == RecordingSearchResult::Finished;) {
        int used = 0;
        for (qint64 at = done; used < laneCount && at < total; ++used, at += chunkLength) {
            lanes[size_t(used)]->first = at - lead;
            lanes[size_t(used)]->count = std::min(chunkLength, total - at);
        }
        auto score = [&](int k) { scoreChunk(*lanes[size_t(k)], recording, span, sampleCount, lead, options); };
        runParts(used, score);
        // The chunks join the groups in their order, whichever lane scored them.
        for (int k = 0; k < used; ++k) {
            Lane &lane = *lanes[size_t(k)];
            if (lane.cutShort) {
                // A file cut short meanwhile ends the search where it is: what was found stays.
                const qint64 samplesNow = recording.samplesNow();
                const qint64 at = std::max<qint64>(lane.first, 0);
                if (samplesNow >= sampleCount)
                    return failure(QStringLiteral("read error at sample %1: %2").arg(at).arg(lane.file.errorString()));
                result.status = RecordingSearchResult::Shrunk;
                result.samplesNow = samplesNow;
                result.reason = QStringLiteral("the recording shrank from %1 to %2 samples during the search; the "
                                               "search ended at sample %3")
                                    .arg(sampleCount)
                                    .arg(samplesNow)
                                    .arg(at);
                break;
            }
            addCandidates(grouper, lane.first, lane.scores.data(), lane.powers.data(), lane.count,
                          options.settings.threshold, lane.gate);
            done += lane.count;
            if (progress && !progress(done, total)) {
                result.status = RecordingSearchResult::Cancelled;
                break;
            }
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
