#include "overview.h"

#include "overviewscan.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

Overview::Overview(QObject *parent) : QObject(parent) {}

Overview::~Overview() = default;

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
    job.drop();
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

    // The worker reads its own file handle and fills its own bins; this thread only ever sees
    // copies handed over between chunks.
    auto bins = std::make_shared<QVector<OverviewBin>>(binCount);
    const Recording recording = _recording;
    const qint64 total = sampleCount_;
    JobRunner::Job scan;
    scan.priority = QThread::LowPriority;
    scan.work = [this, bins, recording, total](JobContext &context) {
        QElapsedTimer sinceReport;
        sinceReport.start();
        scanOverview(recording, total, *bins, [&](qint64 samplesDone) {
            // A handful of updates a second is progressive enough and costs nothing.
            if (samplesDone < total && sinceReport.elapsed() >= 100) {
                sinceReport.restart();
                const QVector<OverviewBin> partial = *bins;
                const double fraction = double(samplesDone) / double(total);
                context.post([this, partial, fraction]() { takeChunk(partial, fraction); });
            }
            return !context.progress.cancelled();
        });
    };
    // An unreadable file ends with what there is, as an empty overview.
    scan.finished = [this, bins](bool _cancelled) {
        if (!_cancelled)
            finish(*bins);
    };
    job.start(std::move(scan));
    emit started();
    emit progressChanged(0.0);
}

void Overview::takeChunk(const QVector<OverviewBin> &_bins, double fraction)
{
    bins_ = _bins;
    progress_ = fraction;
    emit changed();
    emit progressChanged(fraction);
}

void Overview::finish(const QVector<OverviewBin> &_bins)
{
    bins_ = _bins;
    progress_ = 1.0;
    emit changed();
    emit progressChanged(1.0);
    cache.insert(key.path, qMakePair(key, bins_));
    emit finished(true);
}

void Overview::cancel()
{
    if (!isRunning())
        return;
    job.drop();
    // What was computed stays on the screen; asked again, the file is computed anew.
    key = FileKey{};
    emit finished(false);
}

void Overview::clear()
{
    cancel();
    cache.clear();
}
