#include "session.h"

#include "annotationappend.h"
#include "blocksearch.h"
#include "markerappend.h"
#include "preamblecheck.h"
#include "workerthreads.h"

#include <QJsonArray>
#include <QJsonObject>
#include <new>


Session::RecordingSearchStart Session::startRecordingSearch(QString *_reason)
{
    if (!hasRecording())
        return RecordingSearchStart::NoRecording;
    if (searchJobs_.isBusy())
        return RecordingSearchStart::Busy;
    RecordingSearchOptions options;
    options.lanes = coreCount();
    options.settings = preambleSettings_;
    options.inverted = inverted_;
    options.shift = recording_.relativeFrequency(centerFreq_);
    // The length the file has now; a preamble longer than that is never read.
    updateSampleCount();
    PreambleSearchPlan plan;
    plan.length = recording_.sampleCount;
    plan.where = QStringLiteral("the recording");
    plan.bytes = [&options](qint64 n) { return recordingSearchBytes(n, options); };
    plan.name = [](qint64 n) { return QStringLiteral("Searching for a preamble of %1 samples").arg(n); };
    SampleBlock preamble;
    const PreambleCheck check = loadPreamble(preamFilePath_, plan, toleranceMethod(preambleSettings_), preamble);
    if (_reason)
        *_reason = check.reason;
    switch (check.status) {
    case PreambleCheck::Ready: break;
    case PreambleCheck::Missing: return RecordingSearchStart::NoPreambleFile;
    case PreambleCheck::NotAFile:
    case PreambleCheck::Unreadable: return RecordingSearchStart::PreambleUnreadable;
    case PreambleCheck::Empty: return RecordingSearchStart::EmptyPreamble;
    case PreambleCheck::TooLong:
    case PreambleCheck::OutOfMemory:
    case PreambleCheck::Unusable: return RecordingSearchStart::Refused;
    }

    // Chunks are scored side by side, one on every core.
    auto found = std::make_shared<RecordingSearchResult>();
    JobRunner::Job search;
    search.work = [found, recording = recording_, preamble, options](JobContext &context) {
        try {
            *found = searchRecording(recording, preamble, options, [&context](qint64 done, qint64 total) {
                return context.progress.advance(done, total);
            });
        } catch (const std::bad_alloc &) {
            // An exception must not leave the thread; the window says it instead.
            *found = RecordingSearchResult();
            found->status = RecordingSearchResult::Failed;
            found->reason = QStringLiteral("out of memory searching for a preamble of %1 samples").arg(preamble.size());
        }
    };
    search.progressed = [this](qint64 _done, qint64 _total) { emit recordingSearchProgress(_done, _total); };
    search.finished = [this, found](bool _cancelled) { finishRecordingSearch(*found, _cancelled); };
    searchJobs_.start(std::move(search));
    return RecordingSearchStart::Started;
}

void Session::cancelRecordingSearch()
{
    searchJobs_.cancel();
}

bool Session::recordingSearchRunning() const
{
    return searchJobs_.isBusy();
}

void Session::finishRecordingSearch(const RecordingSearchResult &_result, bool _cancelled)
{
    const int status = _cancelled ? RecordingSearchResult::Cancelled : _result.status;
    if (status == RecordingSearchResult::Finished || status == RecordingSearchResult::Shrunk) {
        recordingResults_ = _result.positions;
        // The block's markers follow the new results at once.
        emit blockMarkersChanged(blockMarkers());
    }
    // As a block step does: the length is the file's as it is now.
    if (status == RecordingSearchResult::Shrunk)
        updateSampleCount();
    emit recordingSearchFinished(status, _result.reason);
}

void Session::forgetRecordingSearch()
{
    searchJobs_.dropAndWait();
    recordingResults_.clear();
}

bool Session::saveRecordingResults(QString *_error)
{
    const QString label = QStringLiteral("Preamble");
    // A SigMF recording's markers are annotations of its metadata: lines appended there would
    // leave JSON that no reader, this program included, can open any more.
    bool saved;
    if (recording_.metadataPath.isEmpty()) {
        saved = appendMarkersToFile(markerFilePath(), recordingResults_, label, _error);
    } else {
        QJsonArray annotations;
        for (qint64 position : qAsConst(recordingResults_))
            annotations.append(QJsonObject{{QStringLiteral("core:sample_start"), double(position)},
                                           {QStringLiteral("core:label"), label}});
        saved = appendAnnotationsToFile(recording_.metadataPath, annotations, _error);
    }
    if (!saved)
        return false;
    if (markersVisible_)
        setFileMarkersVisible(true);
    return true;
}
