// Rendering of the sonogram and the spectrum pictures, against the floor of filling the same
// image with one colour through scan lines, measured in the same run.
//   cmake -S . -B build -DTARVIX_BENCH=ON && cmake --build build --target bench_render
//   build/bench/bench_render
#include "rulerpicture.h"
#include "rulerticks.h"
#include "scanlinefill.h"
#include "sonoimage.h"
#include "spectrumcompute.h"
#include "spectrumimage.h"

#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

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

// The palette positions of 1000 frames of W = 512 and a 1000 × 700 plot over its background.
struct SonoScene
{
    explicit SonoScene(int zoom) : layout{windowSize, 0, zoom}
    {
        LevelRange range;
        rescaleToPaletteIndices(randomValues(windowSize * 1000, 0.0f, 1.0f, 1), 100.0f, 355.0f, true, range, levels);
        background.fill(Qt::black);
    }
    void render() { renderSonogram(plot, background, levels, layout, palette); }

    static constexpr int windowSize = 512;
    QVector<quint8> levels;
    QImage background{1000, 700, QImage::Format_ARGB32};
    QImage plot{1000, 700, QImage::Format_ARGB32};
    const QVector<QRgb> palette = buildColorRamp(Qt::black, QColor(0x96, 0xbe, 0x00));
    const SonogramLayout layout;
};

// Levels (palette positions) of 1000 frames of W = 512 into a 1000 × 700 plot; arg: zoom mode.
void BM_SonoRender(benchmark::State &state)
{
    SonoScene scene(int(state.range(0)));
    for (auto _ : state) {
        scene.render();
        benchmark::DoNotOptimize(scene.plot.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * scene.plot.width() * scene.plot.height());
}
BENCHMARK(BM_SonoRender)->Arg(0)->Arg(1);

// What the sonogram widget does for a redraw after a zoom, a scroll or a new block: the picture,
// then its copy into the pixmap that the paint event shows. Arg: zoom mode.
void BM_SonoRedraw(benchmark::State &state)
{
    SonoScene scene(int(state.range(0)));
    QPixmap pixmap;
    for (auto _ : state) {
        scene.render();
        pixmap = QPixmap::fromImage(scene.plot);
        benchmark::DoNotOptimize(pixmap.cacheKey());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SonoRedraw)->Arg(0)->Arg(1);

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

// A spectrum redraw (resize, zoom, grid) of a block of `frames` frames of W = 2048 in Peak mode into a
// 1000 × 300 plot with the bins spread over the width: range, lines and the filled curve over the
// background. What the drawing takes from all frames (BM_SpectrumSummary) is made once per frame
// data, as the widget does, so this is the picture alone whatever the number of frames.
void BM_SpectrumRender(benchmark::State &state)
{
    const int windowSize = 2048;
    const int frames = int(state.range(0));
    const QVector<float> frameData = randomValues(windowSize * frames, 0.0f, 1.0f, 2);
    QImage background(1000, 300, QImage::Format_ARGB32);
    background.fill(Qt::black);
    QImage plot(1000, 300, QImage::Format_ARGB32);
    SpectrumSummary summary;
    summarizeSpectrum(frameData, windowSize, SpectrumMode::Peak, summary);
    QVector<float> buffer;
    QVector<QLine> lines;
    QVector<int> columnTops;
    const QRgb chart = qRgb(0x96, 0xbe, 0x00);
    for (auto _ : state) {
        const SpectrumRange range = spectrumRange(summary, false, plot.height());
        const double binScale = spectrumBinScale(plot.width(), windowSize, 1);
        lines.clear();
        if (const QVector<float> *values = spectrumCurveValues(summary, frameData, windowSize, 0, buffer))
            spectrumLines(*values, range, binScale, 1, plot.height(), lines);
        renderSpectrumColumns(plot, background, lines, chart, columnTops);
        benchmark::DoNotOptimize(plot.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * plot.width() * plot.height());
}
BENCHMARK(BM_SpectrumRender)->Arg(1)->Arg(100);

// What a spectrum drawing takes from all frames, once per new frame data (a new block or setting):
// the extremes and the Peak values of `frames` frames of W = 2048. Items: frame-data values.
void BM_SpectrumSummary(benchmark::State &state)
{
    const int windowSize = 2048;
    const QVector<float> frameData = randomValues(windowSize * int(state.range(0)), 0.0f, 1.0f, 2);
    SpectrumSummary summary;
    for (auto _ : state) {
        summarizeSpectrum(frameData, windowSize, SpectrumMode::Peak, summary);
        benchmark::DoNotOptimize(summary.values.constData());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frameData.size());
}
BENCHMARK(BM_SpectrumSummary)->Arg(100);

// The two rulers of a 1000 × 700 sonogram: a frequency ruler along the top (250 kHz across the
// plot) and a time ruler at the left, ticks chosen and drawn with the application's font.
// Argument 0: as the rulers are kept after a scroll by a row, each a RulerPicture that repaints
// only what changed (here: the time ruler's labels; the frequency ruler stays). Argument 1: drawn
// whole, as after a resize or a first paint. Compared with BM_SonoRedraw, the sonogram widget's
// redraw of its picture, and with BM_SonoRender, the picture alone. Target: < 5 % of the redraw.
void BM_SonoRulers(benchmark::State &state)
{
    const bool whole = state.range(0) != 0;
    const QFontMetrics metrics{QFont()};
    const RulerStyle style;
    const QSize top(1000, metrics.height() + style.tickLength + 3);
    const QSize left(metrics.horizontalAdvance(QStringLiteral("-000000.0")) + style.tickLength + 4, 700);
    PlotAxis frequency;
    frequency.valid = true;
    frequency.quantity = RulerQuantity::Frequency;
    frequency.start = -125000.0;
    frequency.end = 125000.0;
    frequency.length = 1000.0;
    PlotAxis time;
    time.valid = true;
    time.quantity = RulerQuantity::Time;
    time.start = 0.4096;
    time.end = 0.4096 + 700.0 * 512 / 250000.0;
    time.length = 700.0;
    RulerPicture topPicture;
    RulerPicture leftPicture;
    const RulerGlyphs glyphs(QFont(), style.ink, style.background);
    for (auto _ : state) {
        // Scrolled by a row each time, so that the labels change as they do in use.
        time.start += 512 / 250000.0;
        time.end += 512 / 250000.0;
        if (whole) {
            topPicture.invalidate();
            leftPicture.invalidate();
        }
        topPicture.draw(top, axisTicks(frequency, 0.0, top.width(), 80.0), Qt::TopEdge, style, glyphs);
        leftPicture.draw(left, axisTicks(time, 0.0, left.height(), 40.0), Qt::LeftEdge, style, glyphs);
        benchmark::DoNotOptimize(topPicture.image().constBits());
        benchmark::DoNotOptimize(leftPicture.image().constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SonoRulers)->Arg(0)->Arg(1);

// Keeps the fastest repetition of each benchmark and prints the rulers' share after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.str();
            const double t = run.GetAdjustedCPUTime();
            if (!fastest.count(name) || t < fastest[name])
                fastest[name] = t;
        }
    }
    void printRatios()
    {
        for (const char *ruler : {"BM_SonoRulers/0", "BM_SonoRulers/1"}) {
            const double rulers = fastest[ruler];
            for (const char *sono : {"BM_SonoRender/0", "BM_SonoRender/1", "BM_SonoRedraw/0", "BM_SonoRedraw/1"}) {
                const double picture = fastest[sono];
                if (rulers > 0 && picture > 0)
                    std::printf("%s : %.1f %% of %s (fastest repetitions, CPU time; target < 5 %%)\n", ruler,
                                100.0 * rulers / picture, sono);
            }
        }
    }

private:
    std::map<std::string, double> fastest;
};

}  // namespace

int main(int argc, char **argv)
{
    // Text needs a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    return 0;
}
