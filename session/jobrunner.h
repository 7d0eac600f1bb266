#pragma once

#include "jobprogress.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

// What a job's work may do besides computing: report, look for a cancel, and hand partial
// results to the thread that started it.
struct JobContext
{
    JobProgress &progress;
    // Runs what on the runner's thread, unless the job is no longer wanted by then.
    std::function<void(std::function<void()> what)> post;
};

// Runs one long job at a time on a worker thread, for an owner on this object's thread (the GUI
// thread): progress, cancel, the latest request winning, and every result delivered on this
// thread. Its threads, and those of work split over the cores, start in workerthreads.h.
class JobRunner : public QObject
{
    Q_OBJECT

public:
    struct Job
    {
        // What the job is, as a memory refusal names it ("A block of 5000 samples").
        QString name;
        // Bytes the work holds at its peak, checked against the available memory before it starts.
        qint64 memoryNeeded = 0;
        QThread::Priority priority = QThread::InheritPriority;
        // On this thread when the job's turn comes, which may be after older jobs wound down.
        std::function<void()> starting;
        // On the worker thread; touches only what starting and the request gave it.
        std::function<void(JobContext &context)> work;
        // On this thread, for every report while the job is wanted and not cancelled.
        std::function<void(qint64 done, qint64 total)> progressed;
        // On this thread once the work returned, unless a newer job superseded it or it was dropped.
        std::function<void(bool cancelled)> finished;
    };

    explicit JobRunner(QObject *parent = nullptr);
    // Cancels the running job and waits for its thread; nothing is delivered any more.
    ~JobRunner() override;

    // The latest request wins: a running job is cancelled and this one waits for its end, in
    // place of any job already waiting. A job that would not fit in the available memory is
    // refused before anything is allocated (the older ones are stopped all the same), and the
    // reason is returned; empty when the job started or waits.
    QString start(Job job);
    // Asks the running job to stop; its end is still delivered, as cancelled. A waiting job goes.
    void cancel();
    // Asks the running job to stop and delivers nothing more of it; a waiting job goes.
    void drop();
    // drop(), then waits until the job's thread has ended.
    void dropAndWait();
    // A job is running and neither cancelled nor dropped, or waits for its turn.
    bool isRunning() const;
    // A thread still runs (perhaps a cancelled job winding down), or a job waits.
    bool isBusy() const;

private:
    struct Running;
    void launch(Job job);
    void threadEnded(quint64 number);
    bool wants(quint64 number) const;

    std::unique_ptr<Running> running_;
    std::unique_ptr<Job> waiting_;
    quint64 launched_ = 0;
};
