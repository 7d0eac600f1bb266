// Links: tarvix_compute
#include "densityimage.h"
#include "planedensity.h"
#include "test_dsp_reference.h"
#include "tracecompute.h"
#include "vectorops.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <numeric>

// Qt Test cases for the signal maths and the density plots. Each slot builds a small block or
// value list, calls one compute routine, and checks the output against the standard library or
// against the placement rules recomputed step by step, so exact comparisons pin down rounding and
// edge cases.
class TestDspTrace : public QObject
{
    Q_OBJECT

private:
    // Counts are row-major, W·y + x, which is also why an x equal to W reads as column 0 of the
    // next row.
    static int countAt(const QVector<int> &counts, int width, int x, int y) { return counts[y * width + x]; }
    // Summing every cell tells how many points were placed; a shortfall means points were dropped
    // off the image.
    static int total(const QVector<int> &counts) { return std::accumulate(counts.begin(), counts.end(), 0); }

private slots:
    void magnitudePhaseFrequencyAgainstTheLibraryMaths()
    {
        // 1001 noise samples from the reference helper; the special values are appended after
        // them, so the frequency check also covers the step from the last noise sample into them.
        SampleBlock block = ref::noise(1001, 21u, 1000.0);
        // Axes, signed zeros and both π edges, where a hand-written arc tangent goes wrong.
        const SampleBlock special{{0, 0}, {-0.0f, 0}, {0, -0.0f}, {-0.0f, -0.0f}, {-1, 0}, {-1, -0.0f},
                                  {0, 1}, {0, -1}, {3, 3}, {-3, 3}, {-3, -3}, {1e-30f, -1e15f}, {4e-45f, 1}};
        block += special;
        // Starts with 5 stale entries, so the size checks below show that the routine sets the
        // output to the block's length rather than writing into what was there.
        QVector<float> magnitude(5, 1.0f);
        QVector<float> phase;
        QVector<float> frequency;
        computeMagnitude(block, magnitude);
        computePhase(block, phase);
        computeFrequency(block, frequency, frequencyScale);
        QCOMPARE(magnitude.size(), block.size());
        QCOMPARE(phase.size(), block.size());
        QCOMPARE(frequency.size(), block.size());
        // Sample 0 has no predecessor, so its frequency is 0.
        QCOMPARE(frequency[0], 0.0f);
        for (int n = 0; n < block.size(); ++n) {
            const double re = block[n].re;
            const double im = block[n].im;
            // Relative tolerance of 1e-6, plus 1e-30 so that an exact zero magnitude still passes
            // against an otherwise zero tolerance.
            QVERIFY(std::fabs(magnitude[n] - std::hypot(re, im)) <= 1e-6 * std::hypot(re, im) + 1e-30);
            const float wantPhase = std::atan2(block[n].im, block[n].re);
            // Besides matching the float atan2 within 4e-7, the result must stay inside [−π, π],
            // which the {−1, ±0} inputs test at both ends.
            QVERIFY2(std::fabs(phase[n] - wantPhase) <= 4e-7f && phase[n] >= -float(M_PI) && phase[n] <= float(M_PI),
                     qPrintable(QString("n %1: %2 vs %3").arg(n).arg(phase[n]).arg(wantPhase)));
            // The sign must match as well: {0, −0} must give −0, and {−1, −0} must give −π, not
            // +π.
            QCOMPARE(std::signbit(phase[n]), std::signbit(wantPhase));
            if (n > 0) {
                const Complex32f a = block[n - 1];
                const Complex32f b = block[n];
                // c and d are minus the imaginary part and the real part of b·conj(a), so want is
                // the phase step from a to b, negated and scaled.
                const float c = a.im * b.re - b.im * a.re;
                const float d = b.re * a.re + b.im * a.im;
                const float want = frequencyScale * std::atan2(c, d);
                // The tolerance grows with frequencyScale because the compared value is scaled by
                // it.
                QVERIFY2(std::fabs(frequency[n] - want) <= 4e-7f * frequencyScale,
                         qPrintable(QString("n %1: %2 vs %3").arg(n).arg(frequency[n]).arg(want)));
            }
        }
    }

    void risingPhaseGivesNegativeFrequency()
    {
        // The expected value below means each sample's phase rises by 2π·0.05, and the routine
        // reports that rise as a negative frequency.
        const SampleBlock block = ref::tone(64, 0.05, 2.0);
        QVector<float> frequency;
        computeFrequency(block, frequency, frequencyScale);
        for (int n = 1; n < 64; ++n)
            QVERIFY(std::fabs(frequency[n] + frequencyScale * 2 * ref::pi * 0.05) < 0.05);
        QVector<float> one;
        // A one-sample block still gets one output: the zero of its first sample.
        computeFrequency(SampleBlock{{1, 1}}, one, frequencyScale);
        QCOMPARE(one, QVector<float>{0.0f});
    }

    void atan2OverTheWholeCircle()
    {
        // 100000 angles from −π up to just below π, with radii 1 to 7 cycling through i % 7, so
        // both direction and magnitude vary.
        for (int i = 0; i < 100000; ++i) {
            const double a = -ref::pi + 2 * ref::pi * i / 100000.0;
            const float y = float(std::sin(a) * (1 + i % 7));
            const float x = float(std::cos(a) * (1 + i % 7));
            QVERIFY(std::fabs(vec::atan2Scalar(y, x) - std::atan2(y, x)) <= 2.5e-7f);
        }
    }

    void densityPalette255Entries()
    {
        // Index 0 is black and every entry is opaque; the other compared entries pin a few points
        // of the colour ramp.
        const QVector<QRgb> palette = densityPalette();
        QCOMPARE(palette.size(), 255);
        QCOMPARE(palette[0], qRgb(0, 0, 0));
        QCOMPARE(palette[1], qRgb(1, 129, 0));
        QCOMPARE(palette[127], qRgb(127, 255, 0));
        QCOMPARE(palette[254], qRgb(254, 255, 0));
        for (QRgb c : palette)
            QCOMPARE(qAlpha(c), 255);
    }

    void constantAmplitudeFillsTheTopRow()
    {
        // Every value equals the peak, so y = trunc(half − scale·peak) = trunc(20 − 20) = 0; the
        // step is 100 / 1000 = 0.1 column per element.
        QVector<float> values(1000, 3.5f);
        QVector<int> counts;
        traceDensityCounts(values, 100, 40, counts);
        QCOMPARE(counts.size(), 4000);
        QCOMPARE(total(counts), 1000);
        int top = 0;
        for (int x = 0; x < 100; ++x)
            top += countAt(counts, 100, x, 0);
        // x = trunc(0.1·i + 0.5) reaches W = 100 for i ≥ 995: those five go to the next row.
        QCOMPARE(top, 995);
        QCOMPARE(countAt(counts, 100, 0, 1), 5);
    }

    void placementRulesAtTheEdges_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("minusPeakCounted");
        QTest::newRow("even height: −peak gives y = H, dropped") << 10 << false;
        QTest::newRow("odd height: −peak on the last row") << 11 << true;
    }
    // Peak 2 and half 5 (for both heights) give a scale of 2.5. Then +2 → y 0, 0 → y 5, 1 → y
    // trunc(2.5) = 2, and −2 → y 10, which is past the end for 10 rows and the last row for 11.
    void placementRulesAtTheEdges()
    {
        QFETCH(int, height);
        QFETCH(bool, minusPeakCounted);
        // Values +2, −2, 0, 1 over a width of 4: x = trunc(i + 0.5) = i.
        const QVector<float> values{2.0f, -2.0f, 0.0f, 1.0f};
        QVector<int> counts;
        traceDensityCounts(values, 4, height, counts);
        const int half = height / 2;
        QCOMPARE(countAt(counts, 4, 0, 0), 1);                  // +peak on the top row
        QCOMPARE(countAt(counts, 4, 2, half), 1);               // 0 on the centre row
        QCOMPARE(countAt(counts, 4, 3, int(half - half / 2.0f)), 1);
        QCOMPARE(total(counts), minusPeakCounted ? 4 : 3);
        if (minusPeakCounted)
            QCOMPARE(countAt(counts, 4, 1, height - 1), 1);
    }

    void lastElementsFallIntoTheNextRow()
    {
        // M ≥ 2W: the last elements get x = W and land in column 0 of the next row.
        const int width = 4;
        // Height 6 below gives half 3 and scale 3: the peak at i = 0 lands on y 0 and each zero on
        // y 3.
        const int m = 8;  // step 0.5: i = 7 → trunc(3.5 + 0.5) = 4 = W
        QVector<float> values(m, 0.0f);
        values[0] = 1.0f;  // peak 1, so zeros sit on the centre row
        QVector<int> counts;
        traceDensityCounts(values, width, 6, counts);
        QCOMPARE(countAt(counts, width, 0, 4), 1);  // x = W on row 3 → row 4, column 0
        QCOMPARE(total(counts), m);
        // On the last row there is no next row: the point is dropped.
        QVector<float> down(m, -1.0f);
        down[0] = 1.0f;
        // counts is reused, so the total of m − 1 relies on the call replacing the earlier counts
        // rather than adding to them. Half 2 and scale 2 put −1 on y 4, and i = 7 gets flat index
        // 4·4 + 4 = 20 = W·H.
        traceDensityCounts(down, width, 5, counts);  // odd height: −peak on row 4, the last
        QCOMPARE(total(counts), m - 1);
    }

    void allZeroTraceSitsOnTheCentreRow()
    {
        QVector<int> counts;
        // Every value is zero, so there is no peak to scale by; the checks still require every
        // point on the centre row, 7 / 2 = 3.
        traceDensityCounts(QVector<float>(50, 0.0f), 10, 7, counts);
        // Step 0.2: column 0 gets i = 0..2, the others five each, and i = 48, 49 reach x = W.
        QCOMPARE(countAt(counts, 10, 0, 3), 3);
        for (int x = 1; x < 10; ++x)
            QCOMPARE(countAt(counts, 10, x, 3), 5);
        QCOMPARE(countAt(counts, 10, 0, 4), 2);
        // The peak comes from 1.0 alone; the NaN is skipped both in the peak and in the placement.
        traceDensityCounts(QVector<float>{std::nanf(""), 1.0f}, 10, 7, counts);
        QCOMPARE(total(counts), 1);  // NaN lands nowhere, and trips nothing
    }

    // The placement rules written out one point at a time, in the plainest form, against the
    // chunked and histogrammed counting, on noise of many shapes.
    void traceCountsFollowThePlacementRules_data()
    {
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("fewer elements than columns") << 37 << 100 << 31;
        QTest::newRow("about one per column") << 1000 << 999 << 40;
        QTest::newRow("many per column, even height") << 100003 << 321 << 100;
        QTest::newRow("many per column, odd height") << 65536 << 64 << 7;
        QTest::newRow("one column") << 5000 << 1 << 9;
    }
    void traceCountsFollowThePlacementRules()
    {
        QFETCH(int, elements);
        QFETCH(int, width);
        QFETCH(int, height);
        const SampleBlock noise = ref::noise(elements, unsigned(elements + width));
        QVector<float> values(elements);
        for (int i = 0; i < elements; ++i)
            values[i] = noise[i].re + (i % 3 == 0 ? 2.0f : 0.0f);
        // A NaN in the middle must neither set the peak nor be counted.
        values[elements / 2] = std::nanf("");
        QVector<int> counts;
        traceDensityCounts(values, width, height, counts);

        float hi = -std::numeric_limits<float>::infinity();
        float lo = std::numeric_limits<float>::infinity();
        for (float v : values)
            if (!std::isnan(v)) {
                hi = std::max(hi, v);
                lo = std::min(lo, v);
            }
        const float peak = std::max(std::fabs(hi), std::fabs(lo));
        // The integer division comes first: height 7 gives half 3, not 3.5.
        const float half = float(height / 2);
        // Computed in double and rounded once to float, because the exact comparison at the end
        // needs the same rounding as the routine under test.
        const float scale = float(double(half) / double(peak));
        const float step = float(width) / float(elements);
        QVector<int> want(width * height, 0);
        for (int i = 0; i < elements; ++i) {
            if (std::isnan(values[i]))
                continue;
            const float px = float(i) * step;
            // Rounds to the nearest column by adding 0.5 and truncating; with step 0.1, i = 995
            // gives 99.5 + 0.5 = 100 = W.
            const long long x = (long long)std::trunc(double(px) + 0.5);
            const float py = half - scale * values[i];
            // Truncates toward zero: the peak gives y 0, and for an even height −peak gives y = H.
            const long long y = (long long)std::trunc(py);
            const long long idx = y * width + x;
            // Only the flat index is bounds-checked, so x = W wraps to column 0 of the next row,
            // and anything past the last cell is dropped rather than clamped.
            if (idx >= 0 && idx < width * height)
                ++want[int(idx)];
        }
        QCOMPARE(counts, want);
    }

    void planeCountsFollowThePlacementRules_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("square") << 50000 << 200 << 200;
        QTest::newRow("wide, odd") << 70001 << 333 << 101;
        QTest::newRow("tall") << 1000 << 10 << 90;
        // 300000 samples on 9 pixels leave some pixels with far more than 65535 hits, so counts
        // that wrapped at 16 bits would not match.
        QTest::newRow("more than 65535 on a few pixels") << 300000 << 3 << 3;
    }
    void planeCountsFollowThePlacementRules()
    {
        QFETCH(int, samples);
        QFETCH(int, width);
        QFETCH(int, height);
        SampleBlock block = ref::noise(samples, unsigned(samples + height), 30.0);
        block[samples / 3] = Complex32f{std::nanf(""), 1.0f};
        QVector<int> counts;
        planeDensityCounts(block, width, height, counts);

        // The peak is taken over both components, skipping each NaN part separately.
        float peak = 0.0f;
        for (const Complex32f &z : block) {
            if (!std::isnan(z.re))
                peak = std::max(peak, std::fabs(z.re));
            if (!std::isnan(z.im))
                peak = std::max(peak, std::fabs(z.im));
        }
        // One scale serves both axes: the peak maps to 0.9·0.5 = 45 % of the smaller side, e.g. 90
        // pixels on a 200 by 200 image.
        const float scale = float(double(peak) / (double(std::min(width, height)) * 0.9 * 0.5));
        // The centres are not rounded: a height of 101 gives 50.5.
        const float cx = float(width * 0.5);
        const float cy = float(height * 0.5);
        QVector<int> want(width * height, 0);
        for (const Complex32f &z : block) {
            const float fx = z.re / scale + cx;
            // Q is added to the row index, so positive Q goes down the image.
            const float fy = z.im / scale + cy;
            if (std::isnan(fx) || std::isnan(fy))
                continue;
            const long long idx = (long long)std::trunc(fx) + (long long)std::trunc(fy) * width;
            if (idx >= 0 && idx < width * height)
                ++want[int(idx)];
        }
        QCOMPARE(counts, want);
    }

    void paintScalesTheDensestPixelTo254()
    {
        const QVector<QRgb> palette = densityPalette();
        QImage image(3, 2, QImage::Format_ARGB32);
        // Filled blue first, so every checked pixel shows that it was overwritten.
        image.fill(Qt::blue);
        // maxCount 510: factor 0.5; count 1 → trunc(0.5 + 0.5) = 1; count 0 → 0; 255 → 128.
        const QVector<int> counts{510, 1, 0, 255, 509, 3};
        paintDensity(counts, image, palette);
        QCOMPARE(image.pixel(0, 0), palette[254]);
        QCOMPARE(image.pixel(1, 0), palette[1]);
        QCOMPARE(image.pixel(2, 0), palette[0]);
        QCOMPARE(image.pixel(0, 1), palette[128]);
        QCOMPARE(image.pixel(1, 1), palette[254]);  // 254.5 + 0.5 → 255, clamped
        // 3·0.5 + 0.5 = 2.
        QCOMPARE(image.pixel(2, 1), palette[2]);
    }

    void paintWithNoCountIsBlack()
    {
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // With no count anywhere there is no densest pixel to scale by, yet all 12 pixels must
        // still become palette entry 0 over the white fill.
        paintDensity(QVector<int>(12, 0), image, densityPalette());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(image.pixel(x, y), qRgb(0, 0, 0));
    }

    void identicalSamplesOnOnePixel()
    {
        const SampleBlock block(500, Complex32f{2.0f, -1.0f});
        QVector<int> counts;
        // The peak is the larger of |2| and |−1|, and the smaller side is 80, so 2 maps to 80·0.45
        // = 36 pixels.
        planeDensityCounts(block, 100, 80, counts);
        QCOMPARE(counts.size(), 8000);
        // scale = 2 / 36: x = trunc(36 + 50) = 86, y = trunc(−18 + 40) = 22.
        QCOMPARE(countAt(counts, 100, 86, 22), 500);
        QImage image(100, 80, QImage::Format_ARGB32);
        paintDensity(counts, image, densityPalette());
        // The only lit pixel is also the densest, so it takes the top palette entry.
        QCOMPARE(image.pixel(86, 22), densityPalette()[254]);
        QCOMPARE(image.pixel(50, 40), qRgb(0, 0, 0));
    }

    void ringOfRadius45PercentOfTheSmallerSide()
    {
        const int width = 200;
        const int height = 120;
        const SampleBlock block = ref::tone(20000, 0.001, 7.0);
        QVector<int> counts;
        planeDensityCounts(block, width, height, counts);
        // Every sample is counted, so none falls outside the image.
        QCOMPARE(total(counts), 20000);
        const double radius = 0.45 * 120;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (countAt(counts, width, x, y) > 0) {
                    // Distance from the image centre (100, 60) to the pixel's centre, hence the
                    // 0.5.
                    const double r = std::hypot(x + 0.5 - 100, y + 0.5 - 60);
                    QVERIFY2(std::fabs(r - radius) < 1.5, qPrintable(QString("%1,%2 r %3").arg(x).arg(y).arg(r)));
                }
    }

    void oneScaleForBothAxes()
    {
        // I spreads to ±10, Q to ±1: the wider axis reaches 45 % of the smaller side (height).
        // The points lie at (150 ± 45, 50 ± 4.5); which side of 45 the float scale rounds to
        // does not matter here, the 45 % and the shared scale do.
        const SampleBlock block{{10, 1}, {-10, -1}};
        QVector<int> counts;
        planeDensityCounts(block, 300, 100, counts);
        // Sums the 2 by 2 cells ending at (x, y), so a point that truncates to either neighbour on
        // either axis is still found.
        auto near = [&](int x, int y) {
            int sum = 0;
            for (int dy = -1; dy <= 0; ++dy)
                for (int dx = -1; dx <= 0; ++dx)
                    sum += countAt(counts, 300, x + dx, y + dy);
            return sum;
        };
        // (45 + 150, 4.5 + 50) truncates to column 194 or 195 and row 54.
        QCOMPARE(near(195, 54), 1);
        QCOMPARE(near(105, 46), 1);
        QCOMPARE(total(counts), 2);
    }

    void allZeroBlockCountsAtTheCentre()
    {
        QVector<int> counts;
        // The peak is 0 again, yet all 77 samples are expected in the centre cell, trunc(4.5) = 4
        // and trunc(3.5) = 3.
        planeDensityCounts(SampleBlock(77, Complex32f{0, 0}), 9, 7, counts);
        QCOMPARE(countAt(counts, 9, 4, 3), 77);
        QCOMPARE(total(counts), 77);
        // An empty block gives all-zero counts over the earlier 77, so counts is rebuilt on each
        // call.
        planeDensityCounts(SampleBlock(), 9, 7, counts);
        QCOMPARE(total(counts), 0);
        planeDensityCounts(SampleBlock{{std::nanf(""), 0}, {1, 1}}, 9, 7, counts);
        QCOMPARE(total(counts), 1);
    }
};

// Runs the test slots without creating an application object.
QTEST_APPLESS_MAIN(TestDspTrace)
#include "test_dsp_trace.moc"
