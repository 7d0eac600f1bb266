// Speed of the signal-processing core, each figure beside a floor measured in the same run.
// At the end the program prints the ratios the targets are stated in (see bench/README.md).

#include "densityimage.h"
#include "fftplan.h"
#include "frameengine.h"
#include "planedensity.h"
#include "templatecorrelator.h"
#include "tracecompute.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

constexpr int blockLength = 1 << 20;

SampleBlock noiseBlock(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> d(0.0f, 1000.0f);
    SampleBlock block(n);
    for (auto &s : block)
        s = Complex32f{d(gen), d(gen)};
    return block;
}

// A recording-like block: a carrier, a slow amplitude swing and noise, so that the densities
// spread over many pixels instead of piling onto a few.
const SampleBlock &testBlock()
{
    static const SampleBlock block = [] {
        SampleBlock b = noiseBlock(blockLength, 1u);
        for (int k = 0; k < b.size(); ++k) {
            const double a = 2 * M_PI * std::fmod(0.01234 * k, 1.0);
            const double env = 8000.0 * (1.2 + std::sin(2 * M_PI * k / 65536.0));
            b[k].re += float(env * std::cos(a));
            b[k].im += float(env * std::sin(a));
        }
        return b;
    }();
    return block;
}

// One pass that reads every sample and writes one float per sample (re + im): what any
// per-sample computation over the block has to pay at least. Written with vector intrinsics so
// the floor is a floor whatever the compiler makes of plain loops at this optimisation level.
__attribute__((target("avx2"))) void memoryPassAvx2(const Complex32f *src, float *dst, int n)
{
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256 a = _mm256_loadu_ps(&src[k].re);      // samples k .. k+3
        const __m256 b = _mm256_loadu_ps(&src[k + 4].re);  // samples k+4 .. k+7
        const __m256 sums = _mm256_hadd_ps(a, b);          // pairwise re + im, lanes interleaved
        _mm256_storeu_ps(dst + k, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(sums), 0xd8)));
    }
    for (; k < n; ++k)
        dst[k] = src[k].re + src[k].im;
}

void memoryPassSse2(const Complex32f *src, float *dst, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128 a = _mm_loadu_ps(&src[k].re);
        const __m128 b = _mm_loadu_ps(&src[k + 2].re);
        const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(dst + k, _mm_add_ps(re, im));
    }
    for (; k < n; ++k)
        dst[k] = src[k].re + src[k].im;
}

void memoryPass(const Complex32f *src, float *dst, int n)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        memoryPassAvx2(src, dst, n);
    else
        memoryPassSse2(src, dst, n);
}

void BM_MemoryFloor(benchmark::State &state)
{
    const SampleBlock &block = testBlock();
    QVector<float> out(block.size());
    for (auto _ : state) {
        memoryPass(block.constData(), out.data(), block.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMicrosecond);

void BM_FftwFloor(benchmark::State &state)
{
    const int w = int(state.range(0));
    const SampleBlock &block = testBlock();
    FftBuffer in = allocateFftBuffer(block.size());
    std::copy(block.begin(), block.end(), in.get());
    FftBuffer out = allocateFftBuffer(w);
    const auto plan = FftPlan::get(w, FftDirection::Forward, false);
    const int frames = block.size() / w;
    for (auto _ : state) {
        for (int k = 0; k < frames; ++k)
            plan->execute(in.get() + qint64(k) * w, out.get());
        benchmark::DoNotOptimize(out.get());
    }
    state.SetItemsProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_FftwFloor)->Arg(512)->Arg(2048)->Unit(benchmark::kMicrosecond);

void BM_FrameEngine(benchmark::State &state)
{
    const SampleBlock &block = testBlock();
    const FrameSettings settings{int(state.range(0)), WindowKind::Hann, 1, state.range(1) != 0};
    QVector<float> frameData;
    computeFrameData(block, frameData, settings);
    for (auto _ : state) {
        computeFrameData(block, frameData, settings);
        benchmark::DoNotOptimize(frameData.data());
    }
    state.SetItemsProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_FrameEngine)->Args({512, 0})->Args({512, 1})->Args({2048, 0})->Args({2048, 1})->Unit(benchmark::kMicrosecond);

void BM_Trace(benchmark::State &state)
{
    const SampleBlock &block = testBlock();
    QVector<float> values(block.size());
    const auto mode = DetectorMode(state.range(0));
    for (auto _ : state) {
        switch (mode) {
        case DetectorMode::Amplitude: computeMagnitude(block, values); break;
        case DetectorMode::Frequency: computeFrequency(block, values, frequencyScale); break;
        default: computePhase(block, values); break;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_Trace)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Counting the points of a 2^20-value amplitude trace and painting the detector's picture.
void BM_DetectorDensity(benchmark::State &state)
{
    QVector<float> values;
    computeMagnitude(testBlock(), values);
    const QVector<QRgb> palette = densityPalette();
    QImage image(1000, 250, QImage::Format_ARGB32);
    QVector<int> counts;
    for (auto _ : state) {
        traceDensityCounts(values, image.width(), image.height(), counts);
        paintDensity(counts, image, palette);
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_DetectorDensity)->Unit(benchmark::kMicrosecond);

void BM_PlaneDensity(benchmark::State &state)
{
    const SampleBlock &block = testBlock();
    const QVector<QRgb> palette = densityPalette();
    QImage image(400, 400, QImage::Format_ARGB32);
    QVector<int> counts;
    for (auto _ : state) {
        planeDensityCounts(block, image.width(), image.height(), counts);
        paintDensity(counts, image, palette);
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetItemsProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_PlaneDensity)->Unit(benchmark::kMicrosecond);

// The correlation the search runs: overlap-save segments of the signal against one template.
void BM_Correlation(benchmark::State &state)
{
    const int k = int(state.range(0));
    const int l = int(state.range(1));
    const SampleBlock block = noiseBlock(k, 2u);
    TemplateCorrelator correlator({noiseBlock(l, 3u)});
    SampleBlock result(k);
    for (auto _ : state) {
        for (int s0 = 0; s0 < k; s0 += correlator.step()) {
            const int n = std::min(correlator.fftSize(), k - s0);
            std::copy_n(block.constData() + s0, n, correlator.input());
            std::fill(correlator.input() + n, correlator.input() + correlator.fftSize(), Complex32f{0.0f, 0.0f});
            correlator.transformInput();
            const Complex32f *g = correlator.correlation(0);
            std::copy_n(g, std::min(correlator.step(), k - s0), result.data() + s0);
        }
        benchmark::DoNotOptimize(result.data());
    }
    state.SetItemsProcessed(state.iterations() * (k + l));
}
BENCHMARK(BM_Correlation)
    ->Args({1 << 18, 1024})
    ->Args({1 << 18, 16384})
    ->Args({1 << 20, 1024})
    ->Args({1 << 20, 16384})
    ->Unit(benchmark::kMillisecond);

// The direct O(K·L) sum, plain complex arithmetic the compiler vectorises; its time per
// multiply-add extrapolates what the direct method would take at the large sizes.
void BM_CorrelationDirect(benchmark::State &state)
{
    const int k = int(state.range(0));
    const int l = int(state.range(1));
    const SampleBlock xs = noiseBlock(k, 2u);
    const SampleBlock qs = noiseBlock(l, 3u);
    SampleBlock r(k + l);
    for (auto _ : state) {
        const Complex32f *x = xs.constData();
        const Complex32f *q = qs.constData();
        for (int n = 0; n < k + l; ++n) {
            const int first = std::max(0, k - n);
            const int last = std::min(k, k + l - n);
            // Eight independent partial sums, so the sum is not one long dependency chain.
            constexpr int lanes = 8;
            float re[lanes] = {};
            float im[lanes] = {};
            int i = first;
            for (; i + lanes <= last; i += lanes) {
                for (int j = 0; j < lanes; ++j) {
                    const Complex32f a = x[i + j];
                    const Complex32f b = q[i + j + n - k];
                    re[j] += a.re * b.re + a.im * b.im;
                    im[j] += a.im * b.re - a.re * b.im;
                }
            }
            for (; i < last; ++i) {
                const Complex32f a = x[i];
                const Complex32f b = q[i + n - k];
                re[0] += a.re * b.re + a.im * b.im;
                im[0] += a.im * b.re - a.re * b.im;
            }
            for (int j = 1; j < lanes; ++j) {
                re[0] += re[j];
                im[0] += im[j];
            }
            r[n] = Complex32f{re[0], im[0]};
        }
        benchmark::DoNotOptimize(r.data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(k) * l);
}
BENCHMARK(BM_CorrelationDirect)->Args({1 << 14, 1024})->Unit(benchmark::kMillisecond);

// Collects the real time per run so the ratios can be printed after the usual table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        // CPU time, not wall time: the machine is shared, and waiting for a core is no cost of
        // the code. With --benchmark_repetitions the median is taken.
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median)
                nanoseconds[run.run_name.str()] = run.GetAdjustedCPUTime()
                    * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond)
                    / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printRatio(const RatioReporter &r, const std::string &name, const std::string &floor, double target)
{
    const auto a = r.nanoseconds.find(name);
    const auto b = r.nanoseconds.find(floor);
    if (a == r.nanoseconds.end() || b == r.nanoseconds.end())
        return;
    const double ratio = a->second / b->second;
    std::printf("%-36s %8.2f x %-22s (target <= %.1f) %s\n", name.c_str(), ratio, floor.c_str(), target,
                ratio <= target ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatios (same run):\n");
    for (const char *w : {"512", "2048"}) {
        const std::string floor = std::string("BM_FftwFloor/") + w;
        printRatio(reporter, std::string("BM_FrameEngine/") + w + "/0", floor, 1.5);
        printRatio(reporter, std::string("BM_FrameEngine/") + w + "/1", floor, 2.0);
    }
    printRatio(reporter, "BM_Trace/0", "BM_MemoryFloor", 4.0);
    printRatio(reporter, "BM_Trace/1", "BM_MemoryFloor", 8.0);
    printRatio(reporter, "BM_Trace/2", "BM_MemoryFloor", 8.0);
    printRatio(reporter, "BM_DetectorDensity", "BM_MemoryFloor", 5.0);
    printRatio(reporter, "BM_PlaneDensity", "BM_MemoryFloor", 5.0);

    // Correlation: time per (K+L)·log2(K+L) should stay flat; the direct sum extrapolated to
    // K = 2^20, L = 1024 (its cost grows with K·L) should be at least 20 × slower.
    const auto direct = reporter.nanoseconds.find("BM_CorrelationDirect/16384/1024");
    for (const auto &entry : reporter.nanoseconds) {
        int k = 0;
        int l = 0;
        if (std::sscanf(entry.first.c_str(), "BM_Correlation/%d/%d", &k, &l) != 2)
            continue;
        const double n = double(k) + l;
        std::printf("%-36s %8.3f ns per (K+L)·log2(K+L)\n", entry.first.c_str(), entry.second / (n * std::log2(n)));
        if (direct != reporter.nanoseconds.end() && l == 1024 && k == (1 << 20)) {
            const double extrapolated = direct->second * (double(k) * l) / (16384.0 * 1024.0);
            std::printf("%-36s %8.1f x faster than the direct sum extrapolated (%.0f ms) (target >= 20) %s\n",
                        entry.first.c_str(), extrapolated / entry.second, extrapolated / 1e6,
                        extrapolated / entry.second >= 20 ? "ok" : "UNDER");
        }
    }
    benchmark::Shutdown();
    return 0;
}
