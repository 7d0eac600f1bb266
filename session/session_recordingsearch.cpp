#include "session.h"

#include "recordingsearchjob.h"
#include "markerappend.h"
#include "preamblefile.h"
#include "preamblesearch.h"

#include <QFile>
#include <QFileInfo>


Session::RecordingSearchStart Session::startRecordingSearch()
{
    if (!hasRecording())
        return RecordingSearchStart::NoRecording;
    if (recordingSearch_)
        return RecordingSearchStart::Busy;
    if (!QFile::exists(preamFilePath_))
        return RecordingSearchStart::NoPreambleFile;
    // A preamble longer than any block could hold is no preamble; do not read gigabytes of it.
    const QFileInfo preambleInfo(preamFilePath_);
    if (!preambleInfo.isFile() || !correlationFits(0, preambleInfo.size() / 4))
        return RecordingSearchStart::PreambleUnreadable;
    SampleBlock preamble;
    if (!readPreambleFile(preamFilePath_, preamble))
        return RecordingSearchStart::PreambleUnreadable;
    if (preamble.isEmpty())
        return RecordingSearchStart::EmptyPreamble;

    RecordingSearchOptions options;
    options.settings = preambleSettings_;
    options.inverted = inverted_;
    if (centerFreq_ != 0.0 && recording_.sampleRate > 0)
        options.shift = centerFreq_ / double(recording_.sampleRate);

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
        const RecordingSearchResult result = searchRecording(recording, preamble, options, report);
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
    if (status == RecordingSearchResult::Finished) {
        recordingResults_ = _result.positions;
        // The block's markers follow the new results at once.
        emit blockMarkersChanged(blockMarkers());
    }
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
