// The burst scan of a whole 2^26-sample unsigned 8-bit recording at 1 MS/s in the page cache, 5 %
// of it in bursts, against the floor of reading the same bytes and the floor of one forward
// transform per frame at the detector's frame size. Target: the scan with its measurements, on
// every core, at most 2 x (read floor + transform floor), as wall time. Demodulating every burst
// the scan lists (read, brought to baseband, demodulated) one after the other at most 0.5 x the
// scan; the scan and the demodulation on every core together, as `tarvix-cli demod` runs them, at
// most 1.5 x the scan. The ratios are printed after the table.
#include "blockfile.h"
#include "burstbaseband.h"
#include "burstdetector.h"
#include "demodulation.h"
#include "fftplan.h"
#include "rawsamples.h"
#include "recording.h"
#include "scandemodulation.h"
#include "testbursts.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr qint64 recordingSamples = qint64(1) << 26;
constexpr double sampleRate = 1e6;
constexpr double noisePower = 16.0;  // a few steps of the 8-bit components
constexpr qint64 spacing = 200000;   // one burst in every 0.2 s, 10 ms long on average: 5 %

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Bursts of every class at 10 to 30 dB, anywhere in the band, generated a slice at a time and
// read once so that the file sits in the page cache.
const Recording &recording()
{
    static Recording rec;
    if (rec.path.isEmpty()) {
        rec.path = scratch().filePath(QStringLiteral("bursts.cu8"));
        rec.resolution = ResolutionU8;
        rec.sampleRate = qint64(sampleRate);
        QFile file(rec.path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(rec.path));
        TestBursts::Random random(26);
        const qint64 slice = 1 << 20;
        std::uint64_t seed = 0;
        for (qint64 at = 0; at < recordingSamples; at += slice) {
            QVector<TestBursts::Sample> samples = TestBursts::noise(slice, noisePower, 1000 + std::uint64_t(at / slice));
            TestBursts::addRandomBursts(samples, random, spacing, int(spacing / 2), 18000, 10, sampleRate, noisePower, seed);
            file.write(TestBursts::toCu8(samples));
        }
        file.close();
        QFile warm(rec.path);
        warm.open(QIODevice::ReadOnly);
        while (!warm.read(1 << 20).isEmpty()) {
        }
    }
    return rec;
}

// The bytes of the recording read into a buffer of the size the scan reads at a time.
void BM_BurstReadFloor(benchmark::State &state)
{
    const Recording &rec = recording();
    QByteArray buffer(1 << 17, '\0');
    for (auto _ : state) {
        QFile file(rec.path);
        file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        while (file.read(buffer.data(), buffer.size()) > 0)
            benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * recordingSamples * bytesPerSample(rec.resolution));
}

// One forward transform of the detector's frame size per frame of the recording.
void BM_FftPassFloor(benchmark::State &state)
{
    const int size = burstFrameSize(BurstSettings(), qint64(sampleRate));
    const auto plan = FftPlan::get(size, FftDirection::Forward, false, FftPlanning::Estimate);
    FftBuffer in = allocateFftBuffer(size);
    FftBuffer out = allocateFftBuffer(size);
    for (int k = 0; k < size; ++k)
        in[k] = Complex32f{float(k % 7), float(k % 5)};
    for (auto _ : state) {
        for (qint64 done = 0; done < recordingSamples; done += size)
            plan->execute(in.get(), out.get());
        benchmark::ClobberMemory();
    }
    state.counters["frame"] = size;
    state.SetItemsProcessed(state.iterations() * recordingSamples);
}

void BM_BurstScan(benchmark::State &state)
{
    const Recording &rec = recording();
    findBursts(rec);  // plans made once, as in a session that has scanned before
    qint64 found = 0;
    for (auto _ : state) {
        const BurstScanResult result = findBursts(rec);
        found = result.bursts.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["bursts"] = double(found);
    state.SetItemsProcessed(state.iterations() * recordingSamples);
}

// Every burst of one scan (made outside the timing) read, brought to baseband and demodulated.
void BM_DemodBursts(benchmark::State &state)
{
    const Recording &rec = recording();
    const QVector<Burst> bursts = findBursts(rec).bursts;
    std::vector<Complex32f> samples;
    qint64 decoded = 0, inBursts = 0;
    for (auto _ : state) {
        QFile file(rec.path);
        file.open(QIODevice::ReadOnly);
        decoded = inBursts = 0;
        for (const Burst &b : bursts) {
            samples.resize(size_t(b.samples));
            readSampleRun(file, rec, b.start, b.samples, samples.data());
            toBaseband(samples, b.offsetHz, b.bandwidthHz, sampleRate);
            const Demodulation d = demodulate(samples.data(), b.samples, sampleRate, b.modulation);
            decoded += d.decoded();
            inBursts += b.samples;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bursts"] = double(bursts.size());
    state.counters["decoded"] = double(decoded);
    state.counters["burst_samples"] = double(inBursts);
    state.SetItemsProcessed(state.iterations() * recordingSamples);
}

// The scan and then every burst it lists demodulated on every core, as `tarvix-cli demod` does.
void BM_ScanAndDemod(benchmark::State &state)
{
    const Recording &rec = recording();
    qint64 decoded = 0;
    for (auto _ : state) {
        const ScanDemodulation found = findAndDemodulateBursts(rec, BurstSettings(), DemodSettings(), true);
        decoded = 0;
        for (const Demodulation &d : found.results)
            decoded += d.decoded();
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["decoded"] = double(decoded);
    state.SetItemsProcessed(state.iterations() * recordingSamples);
}

// Keeps the wall time of every benchmark (the median with --benchmark_repetitions) and prints
// the scan's ratio to the floors after the table: the scan runs on every core, so its wall time
// is what a user waits; the floors run on one.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (single || median))
                realTime[QString::fromStdString(run.run_name.function_name)] = run.GetAdjustedRealTime();
        }
    }
    void printRatios() const
    {
        const double read = realTime.value(QStringLiteral("BM_BurstReadFloor"));
        const double fft = realTime.value(QStringLiteral("BM_FftPassFloor"));
        const double scan = realTime.value(QStringLiteral("BM_BurstScan"));
        if (read > 0 && fft > 0 && scan > 0)
            std::printf("BM_BurstScan : %.2f x (BM_BurstReadFloor + BM_FftPassFloor) (wall time; target <= 2.0)\n",
                        scan / (read + fft));
        const double demod = realTime.value(QStringLiteral("BM_DemodBursts"));
        if (scan > 0 && demod > 0)
            std::printf("BM_DemodBursts : %.2f x BM_BurstScan (wall time; target <= 0.5, the scan and demodulation together <= 1.5)\n",
                        demod / scan);
        const double both = realTime.value(QStringLiteral("BM_ScanAndDemod"));
        if (scan > 0 && both > 0)
            std::printf("BM_ScanAndDemod : %.2f x BM_BurstScan (wall time; target <= 1.5)\n", both / scan);
    }

private:
    QMap<QString, double> realTime;
};

} // namespace

BENCHMARK(BM_BurstReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FftPassFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BurstScan)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_DemodBursts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanAndDemod)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    return 0;
}
