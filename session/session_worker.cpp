#include "session.h"

#include "recordingsearchjob.h"

#include "blockmemory.h"
#include "frequencyshift.h"

#include <QFile>
#include <QThread>

#include <new>
#include <utility>

// Everything the worker needs, copied when the request is made, and what it produces. The
// worker touches nothing else, so the window keeps working with the Session meanwhile.
struct BlockJob
{
    explicit BlockJob(JobProgress::Report _report) : progress(std::move(_report)) {}

    QString path;
    int resolution = 0;
    SampleSpan span;
    bool inverted = false;
    float relativeShift = 0.0f;
    FrameSettings settings;
    qint64 first = 0;
    qint64 count = 0;
    DensityRequest densityRequest;

    JobProgress progress;
    SampleBlock block;
    QVector<float> frameData;
    BlockDensities densities;
    BlockReadResult result;
};

namespace {

// Read a slice at a time, so that a superseded job stops within a slice and the progress moves.
constexpr qint64 kSliceSamples = qint64(1) << 20;

// The worker's whole job: read and convert, shift, frames, and what the views asked to have
// computed of the block. Units of progress: one per sample read, one per sample transformed.
void runBlockJob(BlockJob &job)
{
    QFile file(job.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        job.result.status = BlockReadResult::OpenFailed;
        return;
    }
    if (!prepareBlockStorage(job.block, job.count, &job.result.reason)) {
        job.result.status = BlockReadResult::AllocationFailed;
        return;
    }
    const qint64 total = 2 * job.count;
    for (qint64 done = 0; done < job.count; done += kSliceSamples) {
        const qint64 n = std::min(kSliceSamples, job.count - done);
        job.result.fileSamples =
            readSampleRun(file, job.resolution, job.span, job.first + done, n, job.inverted, job.block.data() + done,
                          storesForBlock(job.count));
        if (!job.progress.advance(done + n, total))
            return;
    }
    if (job.relativeShift != 0.0f)
        shiftFrequency(job.block.data(), job.block.size(), job.relativeShift, 0);
    if (job.progress.cancelled())
        return;
    computeFrameData(job.block, job.frameData, job.settings);
    if (job.progress.cancelled())
        return;
    job.densities.compute(job.block, job.frameData, job.settings, job.densityRequest,
                          [&job]() { return job.progress.cancelled(); });
    job.progress.advance(total, total);
}

}  // namespace

Session::~Session()
{
    forgetRecordingSearch();
    // A worker still running is told to stop and waited for: it reads into its own job only.
    if (runningJob_)
        runningJob_->progress.cancel();
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

bool Session::blockReadRunning() const
{
    return runningJob_ && !runningJob_->progress.cancelled();
}

void Session::startBlockRead(qint64 _first, qint64 _count)
{
    const BlockReadResult prepared = prepareBlockRead(_count);
    if (prepared.status != BlockReadResult::Read) {
        cancelBlockJobs();
        emit blockReadFailed(prepared, _count);
        return;
    }
    if (runningJob_) {
        // One job at a time: the running one is told to stop and this request waits for it,
        // replacing any request that was already waiting.
        runningJob_->progress.cancel();
        pendingRequest_ = true;
        pendingFirst_ = _first;
        pendingCount_ = _count;
        return;
    }
    launchBlockJob(_first, _count);
}

void Session::launchBlockJob(qint64 _first, qint64 _count)
{
    // Reports cross to this thread queued; they are dropped once the Session is gone.
    auto job = std::make_shared<BlockJob>([this](qint64 _done, qint64 _total) {
        QMetaObject::invokeMethod(
            this,
            [this, _done, _total]() {
                if (blockReadRunning())
                    emit blockProgress(_done, _total);
            },
            Qt::QueuedConnection);
    });
    job->path = recording_.path;
    job->resolution = recording_.resolution;
    job->span = SampleSpan{recording_.dataOffset, recording_.dataBytes};
    job->inverted = inverted_;
    // The rate is never 0 once a file is open, but a division by it must not depend on that.
    job->relativeShift =
        centerFreq_ != 0.0 && recording_.sampleRate > 0 ? float(centerFreq_) / float(recording_.sampleRate) : 0.0f;
    job->settings = frameSettings_;
    job->first = _first;
    job->count = _count;
    job->densityRequest = densityRequest_;
    job->block.swap(spareBlock_);
    job->frameData.swap(spareFrameData_);
    // The storage of what the views took last time; nothing in it is ready any more.
    blockDensities_.forget();
    std::swap(job->densities, blockDensities_);
    runningJob_ = job;
    worker_ = QThread::create([job]() {
        try {
            runBlockJob(*job);
        } catch (const std::bad_alloc &) {
            // The memory check before the read fitted, but the memory went elsewhere meanwhile; an
            // exception must not leave the thread, and the window says why nothing changed.
            job->result.status = BlockReadResult::AllocationFailed;
            job->result.reason = QStringLiteral("out of memory for a block of %1 samples").arg(job->count);
        }
    });
    connect(worker_, &QThread::finished, this, [this, job]() { finishBlockJob(job); }, Qt::QueuedConnection);
    worker_->start();
}

void Session::finishBlockJob(const std::shared_ptr<BlockJob> &_job)
{
    if (runningJob_ != _job)
        return;
    runningJob_.reset();
    // The thread has finished: its end is what brought us here.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    if (pendingRequest_) {
        pendingRequest_ = false;
        launchBlockJob(pendingFirst_, pendingCount_);
        return;
    }
    emit blockReadIdle();
    if (_job->progress.cancelled())
        return;
    // The file may have changed size while the worker read it.
    updateSampleCount();
    if (_job->result.status != BlockReadResult::Read) {
        emit blockReadFailed(_job->result, _job->count);
        return;
    }
    // All at once: the block, its frame data and the settings that made them.
    block_.swap(_job->block);
    frameData_.swap(_job->frameData);
    frameSettings_ = _job->settings;
    framesCurrent_ = true;
    spareBlock_.swap(_job->block);
    spareFrameData_.swap(_job->frameData);
    std::swap(blockDensities_, _job->densities);
    applyBlock(_job->first, _job->result.fileSamples);
}

void Session::cancelBlockJobs()
{
    pendingRequest_ = false;
    if (!runningJob_)
        return;
    // Its end is still collected by finishBlockJob, which then drops its result; until then no
    // other job starts, so two blocks are never read at once.
    runningJob_->progress.cancel();
    emit blockReadIdle();
}
