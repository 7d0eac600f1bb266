// tarvix-cli as a whole process, start-up included: what a batch job or a web page waits for.
// The floor is the same program printing its usage, which costs the process start, the dynamic
// linking of Qt and the application object, and nothing of the work.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>

namespace {

const QStringList demoFormat = {QStringLiteral("--format"), QStringLiteral("cs16"), QStringLiteral("-r"),
                                QStringLiteral("48000")};

void runProcess(benchmark::State &state, const QStringList &arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(TARVIX_CLI), arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("tarvix-cli failed");
            return;
        }
    }
}

void BM_CliStartFloor(benchmark::State &state)
{
    runProcess(state, {QStringLiteral("--help")});
}
BENCHMARK(BM_CliStartFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo's first block (200000 samples), all four views at 1024 × 768.
void BM_CliRenderDemo(benchmark::State &state)
{
    runProcess(state, QStringList{QStringLiteral("render")} + demoFormat
                          + QStringList{QStringLiteral(TARVIX_DEMO_DIR "/demo.sgn"), QStringLiteral("-o"),
                                        QStringLiteral("/tmp/tarvix-bench-render.png")});
}
BENCHMARK(BM_CliRenderDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole demo (480000 samples) as the Overview strip shows it, at the same size.
void BM_CliRenderOverviewDemo(benchmark::State &state)
{
    runProcess(state, QStringList{QStringLiteral("render")} + demoFormat
                          + QStringList{QStringLiteral(TARVIX_DEMO_DIR "/demo.sgn"), QStringLiteral("--view"),
                                        QStringLiteral("overview"), QStringLiteral("-o"),
                                        QStringLiteral("/tmp/tarvix-bench-overview.png")});
}
BENCHMARK(BM_CliRenderOverviewDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliInfoDemo(benchmark::State &state)
{
    runProcess(state, QStringList{QStringLiteral("info")} + demoFormat
                          + QStringList{QStringLiteral(TARVIX_DEMO_DIR "/demo.sgn")});
}
BENCHMARK(BM_CliInfoDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
