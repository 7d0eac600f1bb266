#include "burstreading.h"

#include "blockfile.h"
#include "burstbaseband.h"
#include "regularfile.h"

#include <QFile>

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
    results.reserve(bursts.size());
    std::vector<Complex32f> samples;
    const double rate = double(recording.sampleRate);
    for (const Burst &burst : bursts) {
        Demodulation d;
        d.modulation = burst.modulation;
        if (burst.samples >= 2 && burst.samples <= largestDecodedBurst && rate > 0) {
            samples.resize(size_t(burst.samples));
            // A file that shrank since the scan leaves zeros, which decode to nothing.
            readSampleRun(file, recording, burst.start, burst.samples, samples.data());
            toBaseband(samples, burst.offsetHz, burst.bandwidthHz, rate);
            d = demodulate(samples.data(), burst.samples, rate, burst.modulation);
        }
        results.append(std::move(d));
    }
    return true;
}
