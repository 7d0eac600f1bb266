#include "session.h"

#include "annotationappend.h"
#include "burstdetector.h"
#include "burstsigmf.h"
#include "markerappend.h"

#include <QJsonArray>

#include <new>

Session::BurstSearchStart Session::startBurstSearch()
{
    if (!hasRecording())
        return BurstSearchStart::NoRecording;
    if (burstJobs_.isBusy())
        return BurstSearchStart::Busy;
    // The length the file has now.
    updateSampleCount();
    auto found = std::make_shared<BurstScanResult>();
    JobRunner::Job search;
    search.name = QStringLiteral("Finding the bursts");
    search.work = [found, recording = recording_](JobContext &context) {
        try {
            *found = findBursts(recording, BurstSettings(), &context.progress);
        } catch (const std::bad_alloc &) {
            // An exception must not leave the thread; the window says it instead.
            *found = BurstScanResult();
            found->status = BurstScanResult::Failed;
            found->reason = QStringLiteral("out of memory finding the bursts");
        }
    };
    search.progressed = [this](qint64 _done, qint64 _total) { emit burstSearchProgress(_done, _total); };
    search.finished = [this, found](bool _cancelled) {
        const int status = _cancelled ? BurstScanResult::Cancelled : found->status;
        bursts_ = status == BurstScanResult::Finished ? found->bursts : QVector<Burst>();
        shownBursts_ = filterBursts(bursts_, burstFilter_, recording_.sampleRate, recording_.centerFrequency);
        emit burstsChanged();
        emit burstSearchFinished(status, found->reason);
    };
    burstJobs_.start(std::move(search));
    return BurstSearchStart::Started;
}

void Session::cancelBurstSearch()
{
    burstJobs_.cancel();
}

bool Session::burstSearchRunning() const
{
    return burstJobs_.isBusy();
}

void Session::forgetBursts()
{
    burstJobs_.dropAndWait();
    const bool had = !bursts_.isEmpty();
    bursts_.clear();
    shownBursts_.clear();
    if (had)
        emit burstsChanged();
}

void Session::setBurstFilter(const BurstFilter &_filter)
{
    if (_filter == burstFilter_)
        return;
    burstFilter_ = _filter;
    shownBursts_ = filterBursts(bursts_, burstFilter_, recording_.sampleRate, recording_.centerFrequency);
    emit burstsChanged();
}

BurstOutline Session::burstOutline(const Burst &_burst) const
{
    return burstOutlineInBlock(_burst, firstSample_, inverted_, centerFreq_);
}

namespace {

const QString burstLabel = QStringLiteral("Burst");

// The bursts as annotations of a SigMF recording's metadata, with their measurements.
bool appendBurstAnnotations(const Recording &_recording, const QVector<Burst> &_bursts, QString *_error)
{
    QJsonArray annotations;
    for (const Burst &burst : _bursts)
        annotations.append(burstAnnotation(_recording, burst, burstLabel));
    return appendAnnotationsToFile(_recording.metadataPath, annotations, _error);
}

}  // namespace

bool Session::saveBurstsAsMarkers(QString *_error)
{
    QString error;
    bool saved;
    if (recording_.metadataPath.isEmpty()) {
        QVector<qint64> starts;
        starts.reserve(shownBursts_.size());
        for (const Burst &burst : qAsConst(shownBursts_))
            starts.append(burst.start);
        saved = appendMarkersToFile(markerFilePath(), starts, burstLabel, &error);
    } else {
        saved = appendBurstAnnotations(recording_, shownBursts_, &error);
    }
    if (!saved) {
        if (_error)
            *_error = error;
        return false;
    }
    if (markersVisible_)
        setFileMarkersVisible(true);
    return true;
}
