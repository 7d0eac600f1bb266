#include "jobrunner.h"

#include "availablememory.h"

#include <QMetaObject>

#include <exception>
#include <thread>
#include <vector>

// A job whose thread lives, wanted or not: the thread ends on its own once the work returns.
struct JobRunner::Running
{
    explicit Running(JobProgress::Report report) : progress(std::move(report)) {}

    quint64 number = 0;
    Job job;
    JobProgress progress;
    QThread *thread = nullptr;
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
    delete running_->thread;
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
    delete running_->thread;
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
    running->thread = QThread::create([running, post]() {
        JobContext context{running->progress, post};
        running->job.work(context);
    });
    connect(running->thread, &QThread::finished, this, [this, number]() { threadEnded(number); }, Qt::QueuedConnection);
    running->thread->start(running->job.priority);
}

void JobRunner::threadEnded(quint64 number)
{
    if (!running_ || running_->number != number)
        return;
    const std::unique_ptr<Running> ended = std::move(running_);
    // The thread has finished: its end is what brought us here.
    ended->thread->wait();
    delete ended->thread;
    if (waiting_) {
        const std::unique_ptr<Job> next = std::move(waiting_);
        launch(std::move(*next));
        return;
    }
    if (ended->wanted && ended->job.finished)
        ended->job.finished(ended->progress.cancelled());
}

int JobRunner::cores()
{
    return std::max(1, QThread::idealThreadCount());
}

void JobRunner::runParts(int n, const std::function<void(int part)> &part)
{
    std::vector<std::exception_ptr> failures(size_t(std::max(n, 0)));
    auto guarded = [&part, &failures](int k) {
        try {
            part(k);
        } catch (...) {
            failures[size_t(k)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (int k = 1; k < n; ++k)
        helpers.emplace_back(guarded, k);
    if (n > 0)
        guarded(0);
    for (std::thread &helper : helpers)
        helper.join();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}
