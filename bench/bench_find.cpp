// Find in Recording in the window against tarvix-cli find on the same recording, wall time from
// the request to the result: the same job should take the same time in both (within 10 %). The
// recording: 2^26 16-bit samples of generated FSK packets in the page cache, a preamble of 1024
// samples. BM_SearchLanes is the search itself on one lane and on one per core.
#include "mainwindow.h"
#include "overview.h"
#include "packetrecording.h"
#include "preamblefile.h"
#include "recordingsearch.h"
#include "userprompts.h"
#include "workerthreads.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 recordingSamples = qint64(1) << 26;
constexpr int preambleLength = 1024;
constexpr int sampleRate = 250000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Written once and read once, so that it sits in the page cache for every run.
const QString &recordingPath()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = scratch().filePath(QStringLiteral("find.raw"));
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
    return path;
}

const QString &preamblePath()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = scratch().filePath(QStringLiteral("find.pre"));
    const auto rec = PacketRecording::generate(1, preambleLength, PacketRecording::Keying::Fsk, false);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(PacketRecording::toInt16(rec.preamble, PacketRecording::PreambleFileAmplitude));
    return path;
}

void BM_FindCli(benchmark::State &state)
{
    const QStringList arguments{QStringLiteral("find"),     QStringLiteral("--preamble"), preamblePath(),
                                QStringLiteral("--format"), QStringLiteral("cs16"),       QStringLiteral("-r"),
                                QString::number(sampleRate), recordingPath()};
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(TARVIX_CLI), arguments);
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError("tarvix-cli find failed");
            return;
        }
    }
}
BENCHMARK(BM_FindCli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The window's action, its progress dialog and its closing message included; the overview of the
// recording is done before the clock starts.
void BM_FindWindow(benchmark::State &state)
{
    MainWindow window;
    window.show();
    bool answered = false;
    UserPrompts::setMessageHandler([&answered](QWidget *, QMessageBox::Icon, const QString &, const QString &) {
        answered = true;
    });
    window.openSignalFile(recordingPath(), sampleRate);
    while (window.currentOverview()->isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.currentSession().setPreambleFile(preamblePath());
    auto *find = window.findChild<QAction *>(QStringLiteral("actionFindInRecording"));
    for (auto _ : state) {
        answered = false;
        find->trigger();
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    UserPrompts::resetHandlers();
}
BENCHMARK(BM_FindWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SearchLanes(benchmark::State &state)
{
    Recording recording;
    recording.path = recordingPath();
    recording.resolution = ResolutionS16;
    recording.sampleRate = sampleRate;
    SampleBlock preamble;
    readPreambleFile(preamblePath(), preamble);
    RecordingSearchOptions options;
    options.lanes = state.range(0) ? coreCount() : 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(searchRecording(recording, preamble, options).positions.size());
    state.SetItemsProcessed(state.iterations() * recordingSamples);
}
BENCHMARK(BM_SearchLanes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
