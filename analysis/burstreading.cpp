#include "burstreading.h"

#include "blockfile.h"
#include "burstbaseband.h"
#include "regularfile.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Takes bursts in turn until none is left; each result depends on its burst alone, so the order
// the workers take them in changes nothing.
void demodulateInTurn(const Recording &recording, const QVector<Burst> &bursts, std::atomic<int> &next,
                      Demodulation *results)
{
    QFile file(recording.path);
    if (!file.open(QIODevice::ReadOnly))
        return;  // the results stay undecoded
    std::vector<Complex32f> samples;
    const double rate = double(recording.sampleRate);
    for (int i = next++; i < bursts.size(); i = next++) {
        const Burst &burst = bursts[i];
        if (burst.samples < 2 || burst.samples > largestDecodedBurst || !(rate > 0))
            continue;
        samples.resize(size_t(burst.samples));
        // A file that shrank since the scan leaves zeros, which decode to nothing.
        readSampleRun(file, recording, burst.start, burst.samples, samples.data());
        toBaseband(samples, burst.offsetHz, burst.bandwidthHz, rate);
        results[i] = demodulate(samples.data(), burst.samples, rate, burst.modulation, DemodSettings(),
                                burst.elementUs * rate / 1e6);
    }
}

} // namespace

bool demodulateBursts(const Recording &recording, const QVector<Burst> &bursts, QVector<Demodulation> &results,
                      QString *reason)
{
    results.clear();
    QString why;
    QFile file(recording.path);
    if (!isRegularFile(recording.path, &why) || !file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = why.isEmpty() ? file.errorString() : why;
        return false;
    }
    results.resize(bursts.size());
    for (int i = 0; i < bursts.size(); ++i)
        results[i].modulation = bursts[i].modulation;
    Demodulation *out = results.data();  // detached once here, not by each worker
    std::atomic<int> next{0};
    const int workers = int(std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), 8u));
    std::vector<std::thread> threads;
    for (int w = 1; w < std::min(workers, int(bursts.size())); ++w)
        threads.emplace_back(demodulateInTurn, std::cref(recording), std::cref(bursts), std::ref(next), out);
    demodulateInTurn(recording, bursts, next, out);
    for (std::thread &t : threads)
        t.join();
    return true;
}
