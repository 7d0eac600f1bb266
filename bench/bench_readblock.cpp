// Reading and converting one 2^22-sample block from a recording in the page cache, against the
// floor of reading the same bytes into a buffer with no conversion. Target: at most 2 x the floor.
// The overview of the same recording is measured against the same floor.
// The ratio of each resolution is printed after the table.
#include "blockfile.h"
#include "overview.h"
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

// The overview of the whole 16-bit recording in the page cache, read in the worker's chunks into
// its bins by the pass the Overview dock and the command line make. It reads the floor's bytes and 1000 samples more
// (0.02 %). Target: at most 2 x BM_ReadFloor/16.
void BM_Overview(benchmark::State &state)
{
    const int resolution = ResolutionS16;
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
BENCHMARK(BM_Overview)->Unit(benchmark::kMillisecond);

// Keeps the fastest repetition of each benchmark (the least disturbed by other work on the
// machine) and prints the ratios to the floor after the table. Run with --benchmark_repetitions.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const QString name = QString::fromStdString(run.run_name.str());
            const double t = run.GetAdjustedCPUTime();
            if (!fastest.contains(name) || t < fastest[name])
                fastest[name] = t;
        }
    }
    void printRatios() const
    {
        for (const char *reader : {"BM_ReadBlock", "BM_ReadBlockInv"}) {
            for (int resolution : {8, 16, 32}) {
                const double floor = fastest.value(QStringLiteral("BM_ReadFloor/%1").arg(resolution));
                const double read = fastest.value(QStringLiteral("%1/%2").arg(QLatin1String(reader)).arg(resolution));
                if (floor > 0 && read > 0)
                    std::printf("%s/%d : %.2f x BM_ReadFloor/%d (fastest repetitions, CPU time; target <= 2)\n",
                                reader, resolution, read / floor, resolution);
            }
        }
        const double floor = fastest.value(QStringLiteral("BM_ReadFloor/16"));
        const double overview = fastest.value(QStringLiteral("BM_Overview"));
        if (floor > 0 && overview > 0)
            std::printf("BM_Overview : %.2f x BM_ReadFloor/16 (fastest repetitions, CPU time; target <= 2)\n",
                        overview / floor);
    }

private:
    QMap<QString, double> fastest;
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
