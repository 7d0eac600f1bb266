#include "session.h"

#include "recordingsearchjob.h"
#include "blockmemory.h"
#include "blocksearch.h"
#include "markerappend.h"
#include "preamblefile.h"

#include <QFile>

#include <new>


Session::RecordingSearchStart Session::startRecordingSearch(QString *_reason)
{
    if (!hasRecording())
        return RecordingSearchStart::NoRecording;
    if (recordingSearch_)
        return RecordingSearchStart::Busy;
    if (!QFile::exists(preamFilePath_))
        return RecordingSearchStart::NoPreambleFile;
    QString reason;
    auto refuse = [&](RecordingSearchStart status) {
        if (_reason)
            *_reason = reason;
        return status;
    };
    // The length the file has now; a preamble longer than that is never read.
    updateSampleCount();
    const qint64 samples = preambleFileSamples(preamFilePath_);
    reason = preambleSizeRefusal(samples);
    if (reason.isEmpty())
        reason = preambleLengthRefusal(samples, recording_.sampleCount, QStringLiteral("the recording"));
    if (!reason.isEmpty())
        return refuse(RecordingSearchStart::Refused);

    RecordingSearchOptions options;
    options.settings = preambleSettings_;
    options.inverted = inverted_;
    if (centerFreq_ != 0.0 && recording_.sampleRate > 0)
        options.shift = centerFreq_ / double(recording_.sampleRate);
    reason = memoryRefusal(QStringLiteral("Searching for a preamble of %1 samples").arg(samples),
                           recordingSearchBytes(samples, options), availableMemoryBytes());
    if (!reason.isEmpty())
        return refuse(RecordingSearchStart::Refused);

    SampleBlock preamble;
    if (!readPreambleFile(preamFilePath_, preamble, &reason))
        return refuse(RecordingSearchStart::PreambleUnreadable);
    if (preamble.isEmpty())
        return RecordingSearchStart::EmptyPreamble;
    reason = preambleRefusal(preamble, toleranceMethod(preambleSettings_));
    if (!reason.isEmpty())
        return refuse(RecordingSearchStart::Refused);

    static quint64 searches = 0;
    recordingSearch_ = std::make_unique<RecordingSearchJob>();
    recordingSearch_->number = ++searches;
    JobProgress *progress = &recordingSearch_->progress;
    const quint64 number = recordingSearch_->number;
    const Recording recording = recording_;
    recordingSearch_->worker = std::thread([this, progress, number, recording, preamble, options]() {
        auto report = [this, progress, number](qint64 done, qint64 total) {
            QMetaObject::invokeMethod(this, [this, number, done, total]() {
                if (recordingSearch_ && recordingSearch_->number == number)
                    emit recordingSearchProgress(done, total);
            }, Qt::QueuedConnection);
            return progress->advance(done, total);
        };
        RecordingSearchResult result;
        try {
            result = searchRecording(recording, preamble, options, report);
        } catch (const std::bad_alloc &) {
            // An exception must not leave the thread; the window says it instead.
            result = RecordingSearchResult();
            result.status = RecordingSearchResult::Failed;
            result.reason = QStringLiteral("out of memory searching for a preamble of %1 samples").arg(preamble.size());
        }
        QMetaObject::invokeMethod(this, [this, number, result]() {
            if (recordingSearch_ && recordingSearch_->number == number)
                finishRecordingSearch(result);
        }, Qt::QueuedConnection);
    });
    return RecordingSearchStart::Started;
}

void Session::cancelRecordingSearch()
{
    if (recordingSearch_)
        recordingSearch_->progress.cancel();
}

bool Session::recordingSearchRunning() const
{
    return bool(recordingSearch_);
}

void Session::finishRecordingSearch(const RecordingSearchResult &_result)
{
    recordingSearch_->worker.join();
    const bool cancelled = recordingSearch_->progress.cancelled();
    recordingSearch_.reset();
    const int status = cancelled ? RecordingSearchResult::Cancelled : _result.status;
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
    if (recordingSearch_) {
        recordingSearch_->progress.cancel();
        recordingSearch_->worker.join();
        recordingSearch_.reset();
    }
    recordingResults_.clear();
}

bool Session::saveRecordingResults(QString *_error)
{
    if (!appendMarkersToFile(markerFilePath(), recordingResults_, QStringLiteral("Preamble"), _error))
        return false;
    if (markersVisible_)
        setFileMarkersVisible(true);
    return true;
}
