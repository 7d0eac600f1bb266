// Marker files of many lines: reading one and showing it, and stepping a block with it shown.
//   BM_MarkersLoadFloor/N  reading the file's bytes, nothing else (the floor)
//   BM_MarkersLoad/N       reading and parsing the file and ordering its markers by position
//   BM_MarkersStepFloor/N  a block step's views work without markers (set, paint both views)
//   BM_MarkersStep/N       the same with N markers in the file: the block's markers are looked
//                          up, handed to both views and painted
//   BM_MarkersRepaintDense/N  both views repainted with all N markers inside the one block
// The file holds one marker every 100 samples in three colour groups, so a block of 200000
// samples holds 2000 of them. Targets: Load ≤ 1 s and Step ≤ 20 ms at N = 1000000.
#include "ddetector.h"
#include "dsono.h"
#include "markerfile.h"
#include "markerindex.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int spacing = 100;
constexpr int blockSize = 200000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString markerFile(int lines)
{
    const QString path = scratch().filePath(QStringLiteral("m%1.pos").arg(lines));
    if (!QFile::exists(path)) {
        static const char *const groups[] = {" #ff0000 Burst\n", " #00a0ff Sync\n", " yellow Gap\n"};
        QByteArray text;
        text.reserve(lines * 20);
        for (int k = 0; k < lines; ++k) {
            text.append(QByteArray::number(qint64(k) * spacing));
            text.append(groups[k % 3]);
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

void BM_MarkersLoadFloor(benchmark::State &state)
{
    const QString path = markerFile(int(state.range(0)));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll().constData());
    }
}
BENCHMARK(BM_MarkersLoadFloor)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MarkersLoad(benchmark::State &state)
{
    const QString path = markerFile(int(state.range(0)));
    for (auto _ : state) {
        MarkerFileContent content;
        readMarkerFile(path, content);
        const MarkerIndex index(content.markers);
        benchmark::DoNotOptimize(&index);
        benchmark::DoNotOptimize(content.markers.constData());
    }
}
BENCHMARK(BM_MarkersLoad)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Both marker views at a usual size, holding one block.
struct Views
{
    SampleBlock block;
    QVector<float> frameData;
    DSono sono;
    DDetector detector;
    // What a window paints into (the backing store of a 24-bit screen); a non-premultiplied
    // canvas would convert every blended span and measure that instead of the views.
    QImage canvas{1000, 700, QImage::Format_RGB32};

    explicit Views(int samples) : block(samples)
    {
        for (int k = 0; k < samples; ++k)
            block[k] = {float(k % 50), float(k % 70)};
        sono.resize(1000, 700);
        detector.resize(1000, 250);
        sono.setBlock(&block, &frameData, 48000);
        detector.setBlock(&block, 48000);
    }
    void show(const MarkerList &markers)
    {
        sono.setMarkers(markers);
        detector.setMarkers(markers);
        sono.render(&canvas);
        detector.render(&canvas);
    }
};

void BM_MarkersStepFloor(benchmark::State &state)
{
    Views views(blockSize);
    for (auto _ : state)
        views.show(MarkerList());
}
BENCHMARK(BM_MarkersStepFloor)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MarkersStep(benchmark::State &state)
{
    MarkerFileContent content;
    readMarkerFile(markerFile(int(state.range(0))), content);
    const MarkerIndex index(content.markers);
    Views views(blockSize);
    const qint64 fileSamples = qint64(content.markers.size()) * spacing;
    qint64 first = 0;
    for (auto _ : state) {
        views.show(index.inBlock(content.markers, first, blockSize, content.colorVisible));
        first = first + 2 * blockSize < fileSamples ? first + blockSize : 0;
    }
}
BENCHMARK(BM_MarkersStep)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MarkersRepaintDense(benchmark::State &state)
{
    // Every sample of the block marked: the worst a marker file can do to one picture.
    const int count = int(state.range(0));
    MarkerList markers(count);
    static const QRgb colors[] = {0xFFFF0000, 0xFF00A0FF, 0xFFFFFF00};
    for (int k = 0; k < count; ++k) {
        markers[k].position = k;
        markers[k].color = colors[k % 3];
    }
    Views views(count);
    views.show(markers);
    for (auto _ : state) {
        views.sono.render(&views.canvas);
        views.detector.render(&views.canvas);
    }
}
BENCHMARK(BM_MarkersRepaintDense)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QApplication app(appArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
