#include "session.h"


#include "blockmemory.h"
#include "frequencyshift.h"

#include <QFile>

#include <new>
#include <utility>

// Everything the worker needs, copied when the job's turn comes, and what it produces. The
// worker touches nothing else, so the window keeps working with the Session meanwhile.
struct BlockJob
{
    QString path;
    int resolution = 0;
    SampleSpan span;
    bool inverted = false;
    float relativeShift = 0.0f;
    FrameSettings settings;
    qint64 first = 0;
    qint64 count = 0;
    BlockProducts::Orders products;

    SampleBlock block;
    QVector<float> frameData;
    BlockReadResult result;
};

namespace {

// Read a slice at a time, so that a superseded job stops within a slice and the progress moves.
constexpr qint64 kSliceSamples = qint64(1) << 20;

// The worker's whole job: read and convert, shift, frames, and what the views declared they make
// of every block. Units of progress: one per sample read, one per sample transformed.
void runBlockJob(BlockJob &job, JobProgress &progress)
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
        if (!progress.advance(done + n, total))
            return;
    }
    shiftFrequency(job.block.data(), job.block.size(), job.relativeShift);
    if (progress.cancelled())
        return;
    computeFrameData(job.block, job.frameData, job.settings);
    BlockProducts::make(job.products, BlockFrames{job.block, job.frameData, job.settings},
                        [&progress]() { return progress.cancelled(); });
    progress.advance(total, total);
}

}  // namespace

Session::~Session()
{
    forgetRecordingSearch();
}

bool Session::blockReadRunning() const
{
    return blockJobs_.isRunning();
}

void Session::cancelBlockRead()
{
    cancelBlockJobs();
}

void Session::startBlockRead(qint64 _first, qint64 _count)
{
    // The limits of a read are those of the file as it is now, not as it was opened.
    if (hasRecording())
        updateSampleCount();
    auto job = std::make_shared<BlockJob>();
    JobRunner::Job run;
    run.name = blockMemoryName(_count);
    run.memoryNeeded = blockMemoryNeeded(_count);
    // What the job reads and makes is taken when it starts, after any job it waited for.
    run.starting = [this, job, _first, _count]() {
        job->path = recording_.path;
        job->resolution = recording_.resolution;
        job->span = recording_.span();
        job->inverted = inverted_;
        job->relativeShift = recording_.relativeFrequency(centerFreq_);
        job->settings = frameSettings_;
        job->first = _first;
        job->count = _count;
        job->products = products_.order();
        job->block.swap(spareBlock_);
        job->frameData.swap(spareFrameData_);
    };
    run.work = [job](JobContext &context) {
        try {
            runBlockJob(*job, context.progress);
        } catch (const std::bad_alloc &) {
            // The memory check before the read fitted, but the memory went elsewhere meanwhile; an
            // exception must not leave the thread, and the window says why nothing changed.
            job->result.status = BlockReadResult::AllocationFailed;
            job->result.reason = QStringLiteral("out of memory for a block of %1 samples").arg(job->count);
        }
    };
    run.progressed = [this](qint64 _done, qint64 _total) { emit blockProgress(_done, _total); };
    run.finished = [this, job](bool _cancelled) { finishBlockJob(*job, _cancelled); };
    const QString refusal = blockJobs_.start(std::move(run));
    if (refusal.isEmpty())
        return;
    BlockReadResult refused;
    refused.status = BlockReadResult::AllocationFailed;
    refused.reason = refusal;
    emit blockReadFailed(refused, _count);
}

void Session::finishBlockJob(BlockJob &_job, bool _cancelled)
{
    emit blockReadIdle();
    if (_cancelled)
        return;
    // The file may have changed size while the worker read it.
    updateSampleCount();
    if (_job.result.status != BlockReadResult::Read) {
        emit blockReadFailed(_job.result, _job.count);
        return;
    }
    // All at once: the block, its frame data and what was made of them.
    block_.swap(_job.block);
    frameData_.swap(_job.frameData);
    spareBlock_.swap(_job.block);
    spareFrameData_.swap(_job.frameData);
    products_.offer(std::move(_job.products));
    // Settings announced while the worker ran make the frame data again, on this thread.
    framesCurrent_ = sameFrameSettings(_job.settings, frameSettings_);
    computeFrames(frameSettings_);
    applyBlock(_job.first, _job.result.fileSamples);
}

void Session::cancelBlockJobs()
{
    if (!blockJobs_.isBusy())
        return;
    // Its end is still collected, and its result dropped; until then no other job starts, so two
    // blocks are never read at once.
    blockJobs_.cancel();
    emit blockReadIdle();
}
