// Rendering of the sonogram and the spectrum pictures, against the floor of filling the same
// image with one colour through scan lines, measured in the same run.
//   cmake -S . -B build -DTARVIX_BENCH=ON && cmake --build build --target bench_render
//   build/bench/bench_render
#include "scanlinefill.h"
#include "sonoimage.h"
#include "spectrumcompute.h"
#include "spectrumimage.h"

#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

QVector<float> randomValues(int count, float low, float high, quint32 seed)
{
    QRandomGenerator random(seed);
    QVector<float> values(count);
    for (float &v : values)
        v = low + float(random.generateDouble()) * (high - low);
    return values;
}

void BM_FillFloor(benchmark::State &state)
{
    QImage image(int(state.range(0)), int(state.range(1)), QImage::Format_ARGB32);
    for (auto _ : state) {
        fillImage(image, qRgb(0, 0, 0));
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}
BENCHMARK(BM_FillFloor)->Args({1000, 700})->Args({1000, 300});

// Levels (palette positions) of 1000 frames of W = 512 into a 1000 × 700 plot; arg: zoom mode.
void BM_SonoRender(benchmark::State &state)
{
    const int windowSize = 512;
    LevelRange range;
    QVector<quint8> levels;
    rescaleToPaletteIndices(randomValues(windowSize * 1000, 0.0f, 1.0f, 1), 100.0f, 355.0f, true, range, levels);
    QImage background(1000, 700, QImage::Format_ARGB32);
    background.fill(Qt::black);
    QImage plot(1000, 700, QImage::Format_ARGB32);
    const QVector<QRgb> palette = buildColorRamp(Qt::black, QColor(0x96, 0xbe, 0x00));
    const SonogramLayout layout{windowSize, 0, int(state.range(0))};
    for (auto _ : state) {
        renderSonogram(plot, background, levels, layout, palette);
        benchmark::DoNotOptimize(plot.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * plot.width() * plot.height());
}
BENCHMARK(BM_SonoRender)->Arg(0)->Arg(1);

// Frame data of a 200000-sample block to palette positions, once per computation of the frame
// data (new block or setting), not per picture.
void BM_SonoLevels(benchmark::State &state)
{
    const QVector<float> frameData = randomValues(200000, 0.0f, 1.0f, 3);
    QVector<quint8> levels;
    LevelRange range;
    for (auto _ : state) {
        rescaleToPaletteIndices(frameData, 100.0f, 355.0f, true, range, levels);
        benchmark::DoNotOptimize(levels.constData());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frameData.size());
}
BENCHMARK(BM_SonoLevels);

// The whole spectrum drawing of a block of 100 frames of W = 2048 in Peak mode into a 1000 × 300
// plot with the bins spread over the width: range, peak values, lines, filled curve.
void BM_SpectrumRender(benchmark::State &state)
{
    const int windowSize = 2048;
    const int frames = int(state.range(0));
    const QVector<float> frameData = randomValues(windowSize * frames, 0.0f, 1.0f, 2);
    QImage background(1000, 300, QImage::Format_ARGB32);
    background.fill(Qt::black);
    QImage plot(1000, 300, QImage::Format_ARGB32);
    QVector<float> values;
    QVector<QLine> lines;
    QVector<int> columnTops;
    const QRgb chart = qRgb(0x96, 0xbe, 0x00);
    for (auto _ : state) {
        const SpectrumRange range = spectrumRange(frameData, false, plot.height());
        const double binScale = spectrumBinScale(plot.width(), windowSize, 1);
        lines.clear();
        if (spectrumValues(frameData, windowSize, SpectrumMode::Peak, 0, values))
            spectrumLines(values, range, binScale, 1, plot.height(), lines);
        renderSpectrumColumns(plot, background, lines, chart, columnTops);
        benchmark::DoNotOptimize(plot.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * plot.width() * plot.height());
}
BENCHMARK(BM_SpectrumRender)->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
