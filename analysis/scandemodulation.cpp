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
    std::atomic<bool> halted{false};
    std::mutex failureLock;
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
                if (progress && progress->cancelled()) {
                    halted.store(true);
                    return;
                }
                Demodulation &d = results[order[k]];
                d = demodulator.demodulate(bursts[order[k]]);
                if (rowsOnly) {
                    std::vector<LevelRun>().swap(d.levels);
                    std::vector<std::vector<BitSpan>>().swap(d.bitSpans);
                }
            }
        } catch (const std::bad_alloc &) {
            fail(QStringLiteral("out of memory demodulating the bursts"));
        }
    };
    runParts(int(std::clamp<qint64>(bursts.size(), 1, coreCount())), work);
    *reason = failure;
    return !halted.load();
}

} // namespace

ScanDemodulation findAndDemodulateBursts(const Recording &recording, const BurstSettings &burstSettings,
                                         const DemodSettings &demodSettings, bool rowsOnly, JobProgress *progress)
{
    ScanDemodulation out;
    out.scan = findBursts(recording, burstSettings, progress);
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
