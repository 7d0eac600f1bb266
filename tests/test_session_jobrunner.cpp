// The one runner of background jobs: work on a thread of its own, reports and results on the
// runner's thread, cancel, the latest request winning, and memory checked before anything starts.
#include "jobrunner.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// What a test job did, as the runner's thread saw it.
struct Trace
{
    bool started = false;
    bool finished = false;
    bool cancelled = false;
    int reports = 0;
    int reportsAfterCancel = 0;
    bool offThread = true;  // every report and end came on the runner's thread
    QThread *workThread = nullptr;
};

// How many test jobs work at this moment, and the most that ever did at once.
std::atomic<int> inWork{0};
std::atomic<int> mostAtOnce{0};

// A job that reports every millisecond until it is cancelled (or after steps reports).
JobRunner::Job countingJob(const std::shared_ptr<Trace> &trace, int steps = 1 << 30)
{
    JobRunner::Job job;
    job.name = QStringLiteral("A count");
    job.starting = [trace]() { trace->started = true; };
    job.work = [trace, steps](JobContext &context) {
        trace->workThread = QThread::currentThread();
        const int now = ++inWork;
        if (now > mostAtOnce)
            mostAtOnce = now;
        for (int k = 1; k <= steps && !context.progress.cancelled(); ++k) {
            if (!context.progress.advance(k, steps))
                break;
            QThread::msleep(1);
        }
        --inWork;
    };
    job.progressed = [trace](qint64, qint64) {
        ++trace->reports;
        trace->offThread = trace->offThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    job.finished = [trace](bool cancelled) {
        trace->finished = true;
        trace->cancelled = cancelled;
        trace->offThread = trace->offThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    return job;
}

}  // namespace

class TestSessionJobRunner : public QObject
{
    Q_OBJECT

private slots:
    void jobRunsOnItsThreadAndEndsOnOurs()
    {
        JobRunner runner;
        auto trace = std::make_shared<Trace>();
        QVERIFY(runner.start(countingJob(trace, 20)).isEmpty());
        QVERIFY(trace->started);
        QVERIFY(runner.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(trace->finished, 10000);
        QVERIFY(!trace->cancelled);
        QVERIFY(!runner.isRunning());
        QVERIFY(!runner.isBusy());
        QVERIFY(trace->reports >= 1 && trace->reports <= 20);
        QVERIFY(trace->offThread);
        QVERIFY(trace->workThread && trace->workThread != QCoreApplication::instance()->thread());
    }

    void cancelStopsTheJobAndSaysSo()
    {
        JobRunner runner;
        auto trace = std::make_shared<Trace>();
        runner.start(countingJob(trace));
        QTRY_VERIFY_WITH_TIMEOUT(trace->reports > 0, 10000);
        runner.cancel();
        QVERIFY(!runner.isRunning());
        const int reportsAtCancel = trace->reports;
        QTRY_VERIFY_WITH_TIMEOUT(trace->finished, 10000);
        QVERIFY(trace->cancelled);
        // Reports still on their way when it was cancelled are not delivered.
        QCOMPARE(trace->reports, reportsAtCancel);
        QVERIFY(!runner.isBusy());
    }

    void dropDeliversNothing()
    {
        JobRunner runner;
        auto trace = std::make_shared<Trace>();
        runner.start(countingJob(trace));
        QTRY_VERIFY_WITH_TIMEOUT(trace->reports > 0, 10000);
        runner.drop();
        QVERIFY(!runner.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!runner.isBusy(), 10000);
        QTest::qWait(50);
        QVERIFY(!trace->finished);
    }

    // Of requests made while a job runs only the last one runs, after the running one stopped;
    // the superseded ones neither start nor end, and two jobs never run at once.
    void latestRequestWins()
    {
        mostAtOnce = 0;
        JobRunner runner;
        auto first = std::make_shared<Trace>();
        auto second = std::make_shared<Trace>();
        auto third = std::make_shared<Trace>();
        runner.start(countingJob(first));
        QTRY_VERIFY_WITH_TIMEOUT(first->reports > 0, 10000);
        runner.start(countingJob(second, 5));
        runner.start(countingJob(third, 5));
        QVERIFY(runner.isRunning());
        QVERIFY(!second->started && !third->started);
        QTRY_VERIFY_WITH_TIMEOUT(third->finished, 10000);
        QVERIFY(!third->cancelled);
        QVERIFY(!first->finished);
        QVERIFY(!second->started && !second->finished);
        QCOMPARE(mostAtOnce.load(), 1);
        QVERIFY(!runner.isBusy());
    }

    void jobBeyondMemoryIsRefusedBeforeItStarts()
    {
        JobRunner runner;
        auto running = std::make_shared<Trace>();
        runner.start(countingJob(running));
        auto trace = std::make_shared<Trace>();
        JobRunner::Job job = countingJob(trace, 5);
        job.memoryNeeded = qint64(1) << 60;
        const QString refusal = runner.start(std::move(job));
        if (refusal.isEmpty())
            QSKIP("the system does not say how much memory is available");
        QVERIFY(refusal.startsWith(QStringLiteral("A count needs ")));
        QVERIFY(refusal.endsWith(QStringLiteral(" MB are available")));
        QVERIFY(!trace->started);
        // The refused request is still the newest: the older job stops.
        QTRY_VERIFY_WITH_TIMEOUT(running->finished, 10000);
        QVERIFY(running->cancelled);
        QVERIFY(!trace->started);
    }

    // Partial results reach the runner's thread while the job is wanted, and not after a drop.
    void postedResultsFollowTheJob()
    {
        JobRunner runner;
        std::atomic<bool> release{false};
        int delivered = 0;
        int *count = &delivered;
        JobRunner::Job job;
        job.work = [&release, count](JobContext &context) {
            context.post([count]() { ++*count; });
            while (!release && !context.progress.cancelled())
                QThread::msleep(1);
            context.post([count]() { ++*count; });
        };
        runner.start(std::move(job));
        QTRY_COMPARE_WITH_TIMEOUT(delivered, 1, 10000);
        runner.drop();
        QTRY_VERIFY_WITH_TIMEOUT(!runner.isBusy(), 10000);
        QCOMPARE(delivered, 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionJobRunner)
#include "test_session_jobrunner.moc"
