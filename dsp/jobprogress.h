#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

// The two things a long computation shares with whoever waits for it: how far it has come, and
// whether it should stop. The computation calls advance() between pieces of work and stops when
// it returns false; the front end calls cancel() from any thread and shows the reports. Plain
// C++, so that computations in every layer can take one without knowing who shows the progress.
class JobProgress
{
public:
    // Called on the computation's thread with the work done and the whole (in any unit).
    using Report = std::function<void(qint64 _done, qint64 _total)>;

    JobProgress() = default;
    explicit JobProgress(Report _report) : report(std::move(_report)) {}
    JobProgress(const JobProgress &) = delete;
    JobProgress &operator=(const JobProgress &) = delete;

    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // Reports the progress; false when the job was cancelled and should stop.
    bool advance(qint64 _done, qint64 _total)
    {
        if (report)
            report(_done, _total);
        return !cancelled();
    }

private:
    Report report;
    std::atomic<bool> cancelled_{false};
};
