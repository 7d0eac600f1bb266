#include "scandemodulation.h"

#include "burstdemodulator.h"
#include "workerthreads.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <numeric>
#include <vector>

namespace {

constexpr qint64 progressScale = 1000;
constexpr qint64 scanShare = 800;  // of the progress: the scan; the rest demodulates
// Longer bursts are demodulated one at a time, so that the memory their samples take (up to
// largestDecodedBurst, several copies) stays what one thread would need.
constexpr qint64 largeBurst = qint64(1) << 22;

// The scan's progress as the first share of the whole; a cancel of the whole stops the scan.
class ScanProgress : public JobProgress
{
public:
    explicit ScanProgress(JobProgress *whole)
        : JobProgress([this, whole](qint64 done, qint64 total) {
              if (!whole->advance(scanShare * done / std::max<qint64>(1, total), progressScale))
                  cancel();
          })
    {
    }
};

// The bursts' indices, longest first (in their order where equally long).
std::vector<int> longestFirst(const QVector<Burst> &bursts)
{
    std::vector<int> order(size_t(bursts.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return bursts[a].samples > bursts[b].samples; });
    return order;
}

// Demodulates the bursts into results (as many), each thread taking the next one in order;
// false when cancelled or failed (reason).
bool demodulateOnEveryCore(const Recording &recording, const QVector<Burst> &bursts, const DemodSettings &settings,
                           bool rowsOnly, JobProgress *progress, Demodulation *results, QString *reason)
{
    const std::vector<int> order = longestFirst(bursts);
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    std::atomic<bool> halted{false};
    std::mutex failureLock;
    std::mutex largeLock;
    QString failure;
    auto fail = [&](const QString &why) {
        std::lock_guard<std::mutex> lock(failureLock);
        if (failure.isEmpty())
            failure = why;
        halted.store(true);
    };
    auto work = [&](int) {
        BurstDemodulator demodulator(recording, settings);
        QString why;
        if (!demodulator.open(&why)) {
            fail(why);
            return;
        }
        try {
            for (size_t k = next++; k < order.size() && !halted.load(); k = next++) {
                const Burst &burst = bursts[order[k]];
                std::unique_lock<std::mutex> alone(largeLock, std::defer_lock);
                if (burst.samples > largeBurst)
                    alone.lock();
                Demodulation &d = results[order[k]];
                d = demodulator.demodulate(burst);
                if (rowsOnly) {
                    std::vector<LevelRun>().swap(d.levels);
                    std::vector<std::vector<BitSpan>>().swap(d.bitSpans);
                }
                ++finished;
            }
        } catch (const std::bad_alloc &) {
            fail(QStringLiteral("out of memory demodulating the bursts"));
        }
    };
    const int workers = int(std::clamp<qint64>(bursts.size(), 1, coreCount()));
    if (!progress) {
        runParts(workers, work);
    } else {
        // The workers on threads of their own; this one reports and hears of a cancel.
        runParts(workers, work, [&] {
            const qint64 share = (progressScale - scanShare) * qint64(finished.load()) / std::max<qint64>(1, bursts.size());
            if (!progress->advance(scanShare + share, progressScale))
                halted.store(true);
        });
    }
    *reason = failure;
    return !halted.load();
}

} // namespace

bool demodulateEveryBurst(const Recording &recording, const QVector<Burst> &bursts, const DemodSettings &settings,
                          bool rowsOnly, JobProgress *progress, QVector<Demodulation> &results, QString *reason)
{
    results.clear();
    results.resize(bursts.size());
    QString why;
    if (demodulateOnEveryCore(recording, bursts, settings, rowsOnly, progress, results.data(), &why))
        return true;
    results.clear();
    if (reason)
        *reason = why;
    return false;
}

ScanDemodulation findAndDemodulateBursts(const Recording &recording, const BurstSettings &burstSettings,
                                         const DemodSettings &demodSettings, bool rowsOnly, JobProgress *progress)
{
    ScanDemodulation out;
    if (progress) {
        ScanProgress scanProgress(progress);
        out.scan = findBursts(recording, burstSettings, &scanProgress);
    } else {
        out.scan = findBursts(recording, burstSettings);
    }
    if (out.scan.status != BurstScanResult::Finished)
        return out;
    out.results.resize(out.scan.bursts.size());
    QString reason;
    if (demodulateOnEveryCore(recording, out.scan.bursts, demodSettings, rowsOnly, progress, out.results.data(), &reason))
        return out;
    out.results.clear();
    out.scan.bursts.clear();
    out.scan.status = reason.isEmpty() ? BurstScanResult::Cancelled : BurstScanResult::Failed;
    out.scan.reason = reason;
    return out;
}
