// One block through the whole program: read, convert, and all four views, against the frame
// engine alone on the same block; and the GUI thread's share of a block read on the worker.
// `bench_pipeline --memory` instead reports the peak resident memory of one 2^24-sample block
// per sample.
#include "frameengine.h"
#include "mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

// A noisy carrier, written in small pieces so writing never costs the memory being measured.
QString writeRecording(const QString &folder, qint64 samples)
{
    const QString path = folder + QStringLiteral("/pipeline_%1.sgn").arg(samples);
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QVector<qint16> chunk(2 * 65536);
    quint32 seed = 12345;
    for (qint64 done = 0; done < samples; done += 65536) {
        const int n = int(std::min<qint64>(65536, samples - done));
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double phase = 2.0 * M_PI * 0.1 * double(done + i);
            const int noise = int(seed >> 24) - 128;
            chunk[2 * i] = qint16(8000 * std::cos(phase) + noise);
            chunk[2 * i + 1] = qint16(8000 * std::sin(phase) - noise);
        }
        file.write(reinterpret_cast<const char *>(chunk.constData()), qint64(n) * 4);
    }
    return path;
}

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

MainWindow &window()
{
    static MainWindow *w = [] {
        auto *created = new MainWindow;
        created->show();
        QApplication::processEvents();
        return created;
    }();
    return *w;
}

// The whole read: a block above the synchronous limit is read on a worker, so wait until the
// window has it.
void readWholeBlock(MainWindow &w, qint64 first, qint64 n)
{
    w.readBlock(first, n);
    while (w.currentSession().blockReadRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_BlockPipeline(benchmark::State &state)
{
    const qint64 n = state.range(0);
    MainWindow &w = window();
    const QString path = writeRecording(scratch().path(), n);
    // The benchmark runs this function several times; opening the file again each time would read
    // its first small block and drop the large storage, so every run would start with fresh pages.
    if (w.currentSession().recording().path != path)
        w.openSignalFile(path, 48000);
    // Stepping through a recording reuses the storage of the blocks before: the worker alternates
    // between two, so two reads come before the clock runs, as in the window after two steps.
    readWholeBlock(w, 0, n);
    readWholeBlock(w, 0, n);
    for (auto _ : state) {
        readWholeBlock(w, 0, n);
        benchmark::DoNotOptimize(w.currentBlock().constData());
    }
    state.counters["ns_per_sample"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Process CPU time: the worker's share counts too.
BENCHMARK(BM_BlockPipeline)->Arg(1 << 18)->Arg(1 << 22)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_PipelineFrames(benchmark::State &state)
{
    const qint64 n = state.range(0);
    MainWindow &w = window();
    w.openSignalFile(writeRecording(scratch().path(), n), 48000);
    readWholeBlock(w, 0, n);
    const SampleBlock block = w.currentBlock();
    QVector<float> frames;
    const FrameSettings settings;  // W = 512, no window, Log off
    for (auto _ : state) {
        computeFrameData(block, frames, settings);
        benchmark::DoNotOptimize(frames.constData());
    }
    state.counters["ns_per_sample"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PipelineFrames)->Arg(1 << 18)->Arg(1 << 22)->Arg(1 << 24)->Unit(benchmark::kMillisecond);

// The window's own share of a worker block: the CPU time of the GUI thread alone (the
// benchmark's thread) from the request to the block shown, while the worker reads and computes.
// Waiting costs no CPU, so this is what the window spends frozen, mostly after the result came.
void BM_BlockGuiThread(benchmark::State &state)
{
    const qint64 n = state.range(0);
    MainWindow &w = window();
    w.openSignalFile(writeRecording(scratch().path(), n), 48000);
    for (auto _ : state) {
        readWholeBlock(w, 0, n);
        benchmark::DoNotOptimize(w.currentBlock().constData());
    }
}
BENCHMARK(BM_BlockGuiThread)->Arg(1 << 24)->Unit(benchmark::kMillisecond);

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int measureMemory()
{
    const qint64 n = qint64(1) << 24;
    const QString path = writeRecording(scratch().path(), n);
    MainWindow &w = window();
    w.openSignalFile(path, 48000);  // the default block of 200000 samples
    const long before = peakResidentKiB();
    readWholeBlock(w, 0, n);
    const long after = peakResidentKiB();
    const double perSample = double(after - before) * 1024.0 / double(n);
    std::printf("peak resident memory of one %lld-sample block: %.1f bytes per sample "
                "(peak %ld KiB before, %ld KiB after)\n",
                static_cast<long long>(n), perSample, before, after);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window treats a first argument as a recording to open, so it sees none of ours.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QStandardPaths::setTestModeEnabled(true);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory") == 0)
            return measureMemory();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
