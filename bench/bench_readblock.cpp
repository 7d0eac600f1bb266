// Reading and converting one 2^22-sample block from a recording in the page cache, against the
// floor of reading the same bytes into a buffer with no conversion. Targets: at most 4 / 3 / 1.5 x
// the floor for 8 / 16 / 32-bit samples. The overview of the same recording is measured against
// the 16-bit floor.
// The ratio of each resolution is printed after the table.
#include "blockfile.h"
#include "overview.h"
#include "overviewcolumns.h"
#include "overviewscan.h"
#include "rawsamples.h"
#include "recording.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr qint64 blockSamples = qint64(1) << 22;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A recording of one block plus a little, read once so that it sits in the page cache.
QString recording(int resolution)
{
    const QString path = scratch().filePath(QStringLiteral("rec%1.raw").arg(resolution));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        const qint64 bytes = (blockSamples + 1000) * bytesPerSample(resolution);
        QByteArray chunk(1 << 20, '\0');
        quint32 seed = 1;
        for (char &c : chunk)
            c = char((seed = seed * 1664525u + 1013904223u) >> 24);
        for (qint64 done = 0; done < bytes; done += chunk.size())
            file.write(chunk.constData(), std::min<qint64>(chunk.size(), bytes - done));
        file.close();
        QFile warm(path);
        warm.open(QIODevice::ReadOnly);
        while (!warm.read(1 << 20).isEmpty()) {
        }
    }
    return path;
}

void BM_ReadFloor(benchmark::State &state)
{
    const int resolution = int(state.range(0));
    const QString path = recording(resolution);
    const qint64 bytes = blockSamples * bytesPerSample(resolution);
    QByteArray buffer(int(bytes), '\0');
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        file.seek(1000 * bytesPerSample(resolution));
        benchmark::DoNotOptimize(file.read(buffer.data(), bytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadFloor)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// The block reader as the window calls it, stepping with one block size: after the first read the
// block's storage is reused. Inv off, as it starts.
void readBlockLoop(benchmark::State &state, bool inverted)
{
    const int resolution = int(state.range(0));
    const QString path = recording(resolution);
    SampleBlock block;
    // The first read allocates the block and faults its pages in; that is not the stepping the
    // window does, so it happens before the clock runs.
    readBlockFile(path, resolution, 1000, blockSamples, inverted, block);
    for (auto _ : state) {
        const BlockReadResult r = readBlockFile(path, resolution, 1000, blockSamples, inverted, block);
        benchmark::DoNotOptimize(r.fileSamples);
        benchmark::DoNotOptimize(block.constData());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * blockSamples * bytesPerSample(resolution));
}

void BM_ReadBlock(benchmark::State &state) { readBlockLoop(state, false); }
BENCHMARK(BM_ReadBlock)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// With Inv on: free for the integer formats, one more pass over the block for floats.
void BM_ReadBlockInv(benchmark::State &state) { readBlockLoop(state, true); }
BENCHMARK(BM_ReadBlockInv)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// The overview of the whole 16-bit recording in the page cache, read into its bins by the pass
// the Overview dock and the command line make. It reads the floor's bytes and 1000 samples more
// (0.02 %). Target: at most 2 x BM_ReadFloor/16.
void overviewLoop(benchmark::State &state, int resolution)
{
    const QString path = recording(resolution);
    const qint64 total = wholeSampleCount(QFileInfo(path).size(), resolution);
    Recording r;
    r.path = path;
    r.resolution = resolution;
    QVector<OverviewBin> bins(Overview::kMaxBins);
    for (auto _ : state) {
        bins.fill(OverviewBin());
        scanOverview(r, total, bins, [](qint64) { return true; });
        benchmark::DoNotOptimize(bins.constData());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * total * bytesPerSample(resolution));
}

void BM_Overview(benchmark::State &state) { overviewLoop(state, ResolutionS16); }
BENCHMARK(BM_Overview)->Unit(benchmark::kMillisecond);

// The same for a float recording, beside BM_ReadFloor/32: its samples are read into a block and
// summed from there. No target; it shows what the float pass costs.
void BM_OverviewFloat(benchmark::State &state) { overviewLoop(state, ResolutionF32); }
BENCHMARK(BM_OverviewFloat)->Unit(benchmark::kMillisecond);

// The overview's power pass alone over one slice already in the cache, as the scan hands it over
// after each read: the part of BM_Overview above the floor. 16: the raw 16-bit pairs; 32: the
// samples of a float recording.
void BM_OverviewPass(benchmark::State &state)
{
    constexpr qint64 sliceSamples = 64 * 1024;
    QByteArray raw(int(sliceSamples * 4), '\0');
    quint32 seed = 7;
    for (char &c : raw)
        c = char((seed = seed * 1664525u + 1013904223u) >> 24);
    SampleBlock samples(static_cast<int>(sliceSamples));
    const auto *shorts = reinterpret_cast<const qint16 *>(raw.constData());
    for (qint64 k = 0; k < sliceSamples; ++k)
        samples[int(k)] = {float(shorts[2 * k]), float(shorts[2 * k + 1])};
    QVector<OverviewBin> bins(Overview::kMaxBins);
    const bool int16 = state.range(0) == 16;
    for (auto _ : state) {
        // The slice as one of many in a recording of a block's length, so it spans a few bins.
        if (int16)
            accumulateOverviewInt16(bins, blockSamples, raw.constData(), 0, sliceSamples);
        else
            accumulateOverview(bins, blockSamples, samples.constData(), 0, sliceSamples);
        benchmark::DoNotOptimize(bins.constData());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * sliceSamples);
}
BENCHMARK(BM_OverviewPass)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// Keeps the CPU time of every benchmark (the median with --benchmark_repetitions, as the other
// benchmark programs do) and prints the ratios to the floor after the table.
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
                cpuTime[QString::fromStdString(run.run_name.str())] = run.GetAdjustedCPUTime();
        }
    }
    void printRatios() const
    {
        // The conversion writes 8 bytes of block per sample whatever it reads, so the targets
        // follow the memory traffic: 2, 4 and 8 bytes read per sample.
        const QMap<int, double> target{{8, 4.0}, {16, 3.0}, {32, 1.5}};
        for (const char *reader : {"BM_ReadBlock", "BM_ReadBlockInv"}) {
            for (int resolution : {8, 16, 32}) {
                const double floor = cpuTime.value(QStringLiteral("BM_ReadFloor/%1").arg(resolution));
                const double read = cpuTime.value(QStringLiteral("%1/%2").arg(QLatin1String(reader)).arg(resolution));
                if (floor > 0 && read > 0)
                    std::printf("%s/%d : %.2f x BM_ReadFloor/%d (CPU time; target <= %.1f)\n", reader, resolution,
                                read / floor, resolution, target.value(resolution));
            }
        }
        const double floor = cpuTime.value(QStringLiteral("BM_ReadFloor/16"));
        const double overview = cpuTime.value(QStringLiteral("BM_Overview"));
        if (floor > 0 && overview > 0)
            std::printf("BM_Overview : %.2f x BM_ReadFloor/16 (CPU time; target <= 2.0)\n", overview / floor);
        const double floatFloor = cpuTime.value(QStringLiteral("BM_ReadFloor/32"));
        const double floatOverview = cpuTime.value(QStringLiteral("BM_OverviewFloat"));
        if (floatFloor > 0 && floatOverview > 0)
            std::printf("BM_OverviewFloat : %.2f x BM_ReadFloor/32 (CPU time)\n", floatOverview / floatFloor);
    }

private:
    QMap<QString, double> cpuTime;
};

} // namespace

int main(int argc, char **argv)
{
    int appArgc = 1;
    QCoreApplication app(appArgc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    return 0;
}
