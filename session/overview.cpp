#include "overview.h"

#include "overviewscan.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>

Overview::Overview(QObject *parent) : QObject(parent) {}

Overview::~Overview()
{
    stopWorker();
}

Overview::FileKey Overview::keyOf(const Recording &recording)
{
    const QFileInfo info(recording.path);
    FileKey k;
    k.path = info.absoluteFilePath();
    k.size = info.exists() ? info.size() : -1;
    k.modified = info.lastModified();
    k.resolution = recording.resolution;
    k.dataOffset = recording.dataOffset;
    k.dataBytes = recording.dataBytes;
    return k;
}

void Overview::show(const Recording &_recording)
{
    const FileKey wanted = keyOf(_recording);
    if (wanted == key && (isRunning() || progress_ >= 1.0))
        return;
    stopWorker();
    key = wanted;
    recording_ = _recording;
    sampleCount_ = overviewSampleCount(_recording);

    const auto cached = cache.constFind(key.path);
    if (cached != cache.constEnd() && cached->first == key) {
        bins_ = cached->second;
        progress_ = 1.0;
        emit changed();
        emit progressChanged(1.0);
        emit finished(true);
        return;
    }
    cache.remove(key.path);  // the file changed: its old overview is wrong
    const int binCount = int(std::min<qint64>(kMaxBins, sampleCount_));
    bins_ = QVector<OverviewBin>(binCount);
    progress_ = 0.0;
    emit changed();
    if (sampleCount_ <= 0) {
        progress_ = 1.0;
        emit progressChanged(1.0);
        emit finished(true);
        return;
    }

    // The worker reads its own file handle and fills its own bins; the GUI thread only ever
    // sees copies handed over between chunks.
    const quint64 myGeneration = ++generation;
    cancelFlag = std::make_shared<std::atomic<bool>>(false);
    const auto cancelled = cancelFlag;
    const Recording recording = _recording;
    const qint64 total = sampleCount_;
    QPointer<Overview> self(this);
    worker = QThread::create([=]() {
        QVector<OverviewBin> bins(binCount);
        auto handOver = [&](double fraction, bool done) {
            QMetaObject::invokeMethod(
                self, [=] { if (self) self->takeChunk(myGeneration, bins, fraction, done); }, Qt::QueuedConnection);
        };
        QElapsedTimer sinceReport;
        sinceReport.start();
        const OverviewScanResult scan = scanOverview(recording, total, bins, [&](qint64 samplesDone) {
            const bool done = samplesDone >= total;
            // A handful of updates a second is progressive enough and costs nothing.
            if (done || sinceReport.elapsed() >= 100) {
                sinceReport.restart();
                handOver(double(samplesDone) / double(total), done);
            }
            return !cancelled->load();
        });
        // An unreadable file ends with what there is, as an empty overview.
        if (scan.status == OverviewScanResult::Unreadable)
            handOver(1.0, true);
    });
    worker->start(QThread::LowPriority);
    emit started();
    emit progressChanged(0.0);
}

void Overview::takeChunk(quint64 _generation, QVector<OverviewBin> _bins, double fraction, bool done)
{
    if (_generation != generation)
        return;  // a cancelled or replaced computation
    bins_ = std::move(_bins);
    progress_ = fraction;
    emit changed();
    emit progressChanged(fraction);
    if (done) {
        cache.insert(key.path, qMakePair(key, bins_));
        stopWorker();
        emit finished(true);
    }
}

void Overview::cancel()
{
    if (!isRunning())
        return;
    stopWorker();
    ++generation;
    // What was computed stays on the screen; asked again, the file is computed anew.
    key = FileKey{};
    emit finished(false);
}

void Overview::clear()
{
    cancel();
    cache.clear();
}

void Overview::stopWorker()
{
    if (!worker)
        return;
    cancelFlag->store(true);
    worker->wait();
    delete worker;
    worker = nullptr;
}
