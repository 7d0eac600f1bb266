#include "jobrunner.h"

#include "availablememory.h"

#include "workerthreads.h"

#include <QMetaObject>

// A job whose thread lives, wanted or not: the thread ends on its own once the work returns.
struct JobRunner::Running
{
    explicit Running(JobProgress::Report report) : progress(std::move(report)) {}

    quint64 number = 0;
    Job job;
    JobProgress progress;
    std::unique_ptr<QThread> thread;
    bool wanted = true;  // false once dropped
};

JobRunner::JobRunner(QObject *parent) : QObject(parent) {}

JobRunner::~JobRunner()
{
    waiting_.reset();
    if (!running_)
        return;
    running_->progress.cancel();
    running_->thread->wait();
}

QString JobRunner::start(Job job)
{
    if (job.memoryNeeded > 0) {
        const QString refusal = memoryRefusal(job.name, job.memoryNeeded, availableMemoryBytes());
        if (!refusal.isEmpty()) {
            cancel();
            return refusal;
        }
    }
    if (running_) {
        // One thread at a time: the running job is told to stop and this one waits for its end.
        running_->progress.cancel();
        waiting_ = std::make_unique<Job>(std::move(job));
        return QString();
    }
    launch(std::move(job));
    return QString();
}

void JobRunner::cancel()
{
    waiting_.reset();
    if (running_)
        running_->progress.cancel();
}

void JobRunner::drop()
{
    waiting_.reset();
    if (!running_)
        return;
    running_->progress.cancel();
    running_->wanted = false;
}

void JobRunner::dropAndWait()
{
    drop();
    if (!running_)
        return;
    running_->thread->wait();
    running_.reset();
}

bool JobRunner::isRunning() const
{
    return waiting_ || (running_ && running_->wanted && !running_->progress.cancelled());
}

bool JobRunner::isBusy() const
{
    return waiting_ || running_;
}

bool JobRunner::wants(quint64 number) const
{
    return running_ && running_->number == number && running_->wanted && !running_->progress.cancelled();
}

void JobRunner::launch(Job job)
{
    if (job.starting)
        job.starting();
    const quint64 number = ++launched_;
    // Reports cross to this thread queued, and are dropped there once the job is no longer wanted.
    auto post = [this, number](std::function<void()> what) {
        QMetaObject::invokeMethod(
            this,
            [this, number, what = std::move(what)]() {
                if (wants(number))
                    what();
            },
            Qt::QueuedConnection);
    };
    JobProgress::Report report;
    if (job.progressed) {
        report = [post, progressed = job.progressed](qint64 done, qint64 total) {
            post([progressed, done, total]() { progressed(done, total); });
        };
    }
    running_ = std::make_unique<Running>(std::move(report));
    Running *running = running_.get();
    running->number = number;
    running->job = std::move(job);
    // Its end comes back queued, after everything it posted.
    running->thread = startThread(
        [this, running, post, number]() {
            JobContext context{running->progress, post};
            running->job.work(context);
            QMetaObject::invokeMethod(this, [this, number]() { threadEnded(number); }, Qt::QueuedConnection);
        },
        running->job.priority);
}

void JobRunner::threadEnded(quint64 number)
{
    if (!running_ || running_->number != number)
        return;
    const std::unique_ptr<Running> ended = std::move(running_);
    // The thread has finished: its end is what brought us here.
    ended->thread->wait();
    if (waiting_) {
        const std::unique_ptr<Job> next = std::move(waiting_);
        launch(std::move(*next));
        return;
    }
    if (ended->wanted && ended->job.finished)
        ended->job.finished(ended->progress.cancelled());
}

