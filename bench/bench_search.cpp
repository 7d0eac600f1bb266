// The preamble search through a whole 2^24-sample recording in the page cache with a preamble of
// 1024 samples, against the floor of one forward and one inverse transform pass over the same
// samples at the search's transform size. Targets: with the tolerance off at most 3 x the floor
// (and at least 50 million samples a second); with it on at most 3 x the time with it off.
#include "fftplan.h"
#include "packetrecording.h"
#include "preamblefile.h"
#include "recordingsearch.h"
#include "templatecorrelator.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 recordingSamples = qint64(1) << 24;
constexpr int preambleLength = 1024;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// FSK packets over the whole recording (the generator's layout repeated), read once so that
// the file sits in the page cache.
const QString &recordingPath()
{
    static QString path;
    if (path.isEmpty()) {
        path = scratch().filePath(QStringLiteral("search.raw"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        qint64 written = 0;
        for (quint64 seed = 1; written < recordingSamples; ++seed) {
            const auto rec = PacketRecording::generate(seed, preambleLength, PacketRecording::Keying::Fsk, true);
            const qint64 take = std::min<qint64>(rec.samples.size(), recordingSamples - written);
            file.write(PacketRecording::toInt16(rec.samples.mid(0, int(take))));
            written += take;
        }
        file.close();
        QFile warm(path);
        warm.open(QIODevice::ReadOnly);
        while (!warm.read(1 << 20).isEmpty()) {
        }
    }
    return path;
}

SampleBlock preamble()
{
    const auto rec = PacketRecording::generate(1, preambleLength, PacketRecording::Keying::Fsk, false);
    return preambleFromBytes(PacketRecording::toInt16(rec.preamble, PacketRecording::PreambleFileAmplitude));
}

void BM_FftPassFloor(benchmark::State &state)
{
    const int size = TemplateCorrelator::fftSizeFor(preambleLength);
    const auto forward = FftPlan::get(size, FftDirection::Forward, false);
    const auto backward = FftPlan::get(size, FftDirection::Backward, false);
    FftBuffer a = allocateFftBuffer(size);
    FftBuffer b = allocateFftBuffer(size);
    for (int k = 0; k < size; ++k)
        a[k] = Complex32f{float(k % 7), float(k % 5)};
    for (auto _ : state) {
        for (qint64 done = 0; done < recordingSamples; done += size) {
            forward->execute(a.get(), b.get());
            backward->execute(b.get(), a.get());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * recordingSamples);
}

void runSearch(benchmark::State &state, ToleranceMethod method)
{
    Recording recording;
    recording.path = recordingPath();
    const SampleBlock q = preamble();
    RecordingSearchOptions options;
    options.method = method;
    options.methodChosen = true;
    qint64 found = 0;
    for (auto _ : state) {
        const RecordingSearchResult result = searchRecording(recording, q, options);
        found = result.positions.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
    state.SetItemsProcessed(state.iterations() * recordingSamples);
}

void BM_SearchRecording(benchmark::State &state)
{
    runSearch(state, state.range(0) ? ToleranceMethod::Differential : ToleranceMethod::Off);
}

}  // namespace

BENCHMARK(BM_FftPassFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
