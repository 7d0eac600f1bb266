/*
 * Finds bursts in the recording on a background job, groups them into kinds from their demodulated
 * bits, and keeps the burst list, the shown subset, the bits and the labels in step. bursts_,
 * burstBits_ and burstLabels_ are indexed by the same burst number. shownBursts_ and
 * shownBurstIndices_ hold the filtered subset and map each shown row back to that number, so
 * filterShownBursts must run after any change to bursts_ or the filter. Labels are set per kind or
 * per shown burst, and bursts can be saved as annotations or as markers.
 */
#include "session.h"

#include "annotationappend.h"
#include "burstannotations.h"
#include "burstdetector.h"
#include "burstkinds.h"
#include "burstreading.h"
#include "burstsigmf.h"
#include "markerappend.h"

#include <QJsonArray>

#include <new>

namespace {

// Kinds need the bits: a recording that cannot be read leaves every burst without a kind (the
// list itself stands). Read a share at a time, so that a cancel stops it between shares.
void groupFoundBursts(const Recording &_recording, const QVector<Burst> &_bursts, QVector<int> &_kinds,
                      QVector<Demodulation> &_bits, const JobProgress &_progress)
{
    // Bursts are demodulated 256 at a time. For 600 bursts that means reads of 256, 256 and 88,
    // with a cancel check before each one.
    constexpr int share = 256;
    _bits.clear();
    _bits.reserve(_bursts.size());
    for (int first = 0; first < _bursts.size(); first += share) {
        QVector<Demodulation> read;
        // A cancel returns with _bits partly filled and _kinds left as it was.
        if (_progress.cancelled())
            return;
        if (!demodulateBursts(_recording, _bursts.mid(first, share), read, nullptr)) {
            // One failed read drops the bits already gathered, so _bits ends up either complete or
            // empty, and every burst gets kind zero.
            _bits.clear();
            _kinds = QVector<int>(_bursts.size(), 0);
            return;
        }
        _bits += read;
    }
    QVector<KindFeatures> features;
    features.reserve(_bursts.size());
    // This loop is only reached when every share was read.
    for (int i = 0; i < _bursts.size(); ++i)
        features.append(kindFeaturesOf(_bursts[i], _bits[i], double(_recording.sampleRate)));
    _kinds = groupKinds(features);
}

}  // namespace

Session::BurstSearchStart Session::startBurstSearch()
{
    if (!hasRecording())
        return BurstSearchStart::NoRecording;
    if (burstJobs_.isBusy())
        return BurstSearchStart::Busy;
    // The length the file has now.
    updateSampleCount();
    // found, grouped and bits are shared between the worker and the finished handler, and only the
    // handler writes them into the session.
    auto found = std::make_shared<BurstScanResult>();
    auto grouped = std::make_shared<QVector<int>>();
    auto bits = std::make_shared<QVector<Demodulation>>();
    JobRunner::Job search;
    search.name = QStringLiteral("Finding the bursts");
    search.work = [found, grouped, bits, recording = recording_](JobContext &context) {
        try {
            *found = findBursts(recording, BurstSettings(), &context.progress);
            // Grouping runs only after a finished scan. A failed or cancelled scan leaves grouped
            // empty.
            if (found->status == BurstScanResult::Finished)
                groupFoundBursts(recording, found->bursts, *grouped, *bits, context.progress);
        } catch (const std::bad_alloc &) {
            // An exception must not leave the thread; the window says it instead.
            *found = BurstScanResult();
            found->status = BurstScanResult::Failed;
            found->reason = QStringLiteral("out of memory finding the bursts");
        }
    };
    search.progressed = [this](qint64 _done, qint64 _total) { emit burstSearchProgress(_done, _total); };
    search.finished = [this, found, grouped, bits](bool _cancelled) {
        // A cancel overrides the scan's own status. Any status other than Finished empties both
        // the bursts and the bits.
        const int status = _cancelled ? BurstScanResult::Cancelled : found->status;
        const bool finished = status == BurstScanResult::Finished;
        bursts_ = finished ? found->bursts : QVector<Burst>();
        burstBits_ = finished ? *bits : QVector<Demodulation>();
        // A grouping cut short leaves the bursts without kinds rather than with some.
        if (grouped->size() != bursts_.size())
            *grouped = QVector<int>(bursts_.size(), 0);
        // grouped now holds exactly one kind per burst in bursts_.
        burstLabels_ = BurstLabels(*grouped);
        // The shown list is rebuilt before burstsChanged, so listeners read the new subset.
        filterShownBursts();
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
    shownBurstIndices_.clear();
    burstBits_.clear();
    burstLabels_ = BurstLabels();
    // The signal goes out only when there were bursts to clear.
    if (had)
        emit burstsChanged();
}

void Session::restoreFoundBursts(const FoundBursts &_found)
{
    // While a job runs, the restore is ignored, so the running job's finished handler stays the
    // one writer of the lists.
    if (burstJobs_.isBusy())
        return;
    bursts_ = _found.bursts;
    burstBits_ = _found.bits;
    burstLabels_ = _found.labels;
    filterShownBursts();
    emit burstsChanged();
}

void Session::setBurstFilter(const BurstFilter &_filter)
{
    // An unchanged filter returns early, so there is no refiltering and no burstsChanged.
    if (_filter == burstFilter_)
        return;
    burstFilter_ = _filter;
    filterShownBursts();
    emit burstsChanged();
}

void Session::filterShownBursts()
{
    shownBursts_.clear();
    shownBurstIndices_.clear();
    for (int i = 0; i < bursts_.size(); ++i) {
        if (burstPasses(burstFilter_, bursts_[i], recording_.sampleRate, recording_.centerFrequency)) {
            shownBursts_.append(bursts_[i]);
            shownBurstIndices_.append(i);
        }
    }
}

int Session::shownBurstKind(int _shown) const
{
    // value(_shown, -1) turns an out-of-range row into burst -1, which is handed to burstLabels_
    // as it is.
    return burstLabels_.kindOf(shownBurstIndices_.value(_shown, -1));
}

QString Session::shownBurstLabel(int _shown) const
{
    return burstLabels_.labelOf(shownBurstIndices_.value(_shown, -1));
}

bool Session::labelBurstKind(int _kind, const QString &_label, QString *_reason)
{
    if (!burstLabels_.labelKind(_kind, _label, _reason))
        return false;
    emit burstLabelsChanged();
    return true;
}

bool Session::labelShownBurst(int _shown, const QString &_label, QString *_reason)
{
    if (!burstLabels_.labelBurst(shownBurstIndices_.value(_shown, -1), _label, _reason))
        return false;
    emit burstLabelsChanged();
    return true;
}

void Session::removeShownBurstLabel(int _shown)
{
    const int burst = shownBurstIndices_.value(_shown, -1);
    // An out-of-range row does nothing and emits nothing.
    if (burst < 0)
        return;
    burstLabels_.removeLabel(burst);
    emit burstLabelsChanged();
}

QString Session::annotationsPath() const
{
    return annotationsPathOf(recording_);
}

bool Session::saveBurstAnnotations(QString *_error)
{
    QVector<AnnotatedBurst> annotated;
    annotated.reserve(bursts_.size());
    for (int i = 0; i < bursts_.size(); ++i)
        annotated.append(annotatedBurst(i));
    if (!::saveBurstAnnotations(recording_, burstAnnotations(recording_, annotated), _error))
        return false;
    // When markers are on display for a SigMF recording, they are read again so that the saved
    // annotations appear.
    if (markersVisible_ && !recording_.metadataPath.isEmpty())
        setFileMarkersVisible(true);
    return true;
}

AnnotatedBurst Session::annotatedBurst(int _index) const
{
    AnnotatedBurst a;
    a.burst = bursts_[_index];
    a.kind = burstLabels_.kindOf(_index);
    a.label = burstLabels_.labelOf(_index);
    // Coding and rows are attached only when bits exist for this index and were decoded. After a
    // failed read burstBits_ is empty, and the burst carries neither.
    if (_index < burstBits_.size() && burstBits_[_index].decoded()) {
        a.coding = burstBits_[_index].coding;
        a.rows = burstBits_[_index].rows;
    }
    return a;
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
    // Without SigMF metadata, only each shown burst's start sample goes to the marker file. With
    // metadata, each shown burst becomes a full annotation.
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
        // _error is optional: when it is null, the reason is dropped.
        if (_error)
            *_error = error;
        return false;
    }
    if (markersVisible_)
        setFileMarkersVisible(true);
    return true;
}
