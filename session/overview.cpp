#include "overview.h"

#include "blockfile.h"
#include "rawsamples.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>
#include <cstring>

namespace {

// 16-bit samples are summed straight from the bytes read, so the pass costs little more than the
// read itself. Samples the file no longer supplies (it shrank) count as 0, as the block reader has them.
void readInt16Slice(QFile &file, const SampleSpan &span, qint64 sampleCount, qint64 first, qint64 count,
                    char *raw, QVector<OverviewBin> &bins)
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

} // namespace

void readOverviewChunk(QFile &_file, int _resolution, const SampleSpan &_span, qint64 _sampleCount, qint64 _first,
                       qint64 _count, SampleBlock &_scratch, QVector<OverviewBin> &_bins)
{
    // A slice at a time, so the samples are summed while they are still in the cache.
    constexpr qint64 sliceSamples = 32 * 1024;
    if (_scratch.size() < sliceSamples)
        _scratch.resize(int(sliceSamples));
    for (qint64 done = 0; done < _count; done += sliceSamples) {
        const qint64 n = std::min(sliceSamples, _count - done);
        if (_resolution == ResolutionS16) {
            readInt16Slice(_file, _span, _sampleCount, _first + done, n, reinterpret_cast<char *>(_scratch.data()),
                           _bins);
            continue;
        }
        readSampleRun(_file, _resolution, _span, _first + done, n, false, _scratch.data());
        accumulateOverview(_bins, _sampleCount, _scratch.constData(), _first + done, n);
    }
}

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
    // Only the recording's data: a header (WAV) or bytes past the data are no samples.
    const qint64 afterOffset = std::max<qint64>(0, key.size - std::max<qint64>(0, key.dataOffset));
    const qint64 bytes = key.dataBytes >= 0 ? std::min(key.dataBytes, afterOffset) : afterOffset;
    sampleCount_ = QFileInfo(_recording.path).isFile() ? wholeSampleCount(bytes, key.resolution) : 0;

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
    const QString path = _recording.path;
    const int resolution = key.resolution;
    const SampleSpan span{key.dataOffset, key.dataBytes};
    const qint64 total = sampleCount_;
    QPointer<Overview> self(this);
    worker = QThread::create([=]() {
        QFile file(path);
        QVector<OverviewBin> bins(binCount);
        // Unbuffered: the chunks are large, a second copy through the file's buffer would only cost.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            QMetaObject::invokeMethod(self, [=] { if (self) self->takeChunk(myGeneration, bins, 1.0, true); },
                                      Qt::QueuedConnection);
            return;
        }
        SampleBlock scratch;
        QElapsedTimer sinceReport;
        sinceReport.start();
        for (qint64 first = 0; first < total; first += kChunkSamples) {
            if (cancelled->load())
                return;
            const qint64 count = std::min(kChunkSamples, total - first);
            readOverviewChunk(file, resolution, span, total, first, count, scratch, bins);
            const bool done = first + count >= total;
            // A handful of updates a second is progressive enough and costs nothing.
            if (done || sinceReport.elapsed() >= 100) {
                sinceReport.restart();
                const double fraction = double(first + count) / double(total);
                QMetaObject::invokeMethod(
                    self, [=] { if (self) self->takeChunk(myGeneration, bins, fraction, done); }, Qt::QueuedConnection);
            }
        }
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
