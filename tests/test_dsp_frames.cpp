// Links: tarvix_dsp
#include "fftplan.h"
#include "frameengine.h"
#include "test_dsp_reference.h"
#include "vectorops.h"

#include <QtTest>

#include <cmath>

// Registers WindowKind with Qt's metatype system, which QTest::addColumn<WindowKind> and QFETCH
// need in order to store the enum in a data row and read it back.
Q_DECLARE_METATYPE(WindowKind)

class TestDspFrames : public QObject
{
    Q_OBJECT

private:
    // Fails on a size mismatch first, then on the first entry whose absolute difference exceeds
    // the tolerance, reporting that entry with both values.
    static void compareToReference(const QVector<float> &got, const std::vector<double> &want, double tolerance)
    {
        QCOMPARE(got.size(), int(want.size()));
        for (int i = 0; i < got.size(); ++i) {
            if (std::fabs(got[i] - want[std::size_t(i)]) > tolerance)
                QFAIL(qPrintable(QString("entry %1: %2, reference %3").arg(i).arg(got[i]).arg(want[std::size_t(i)])));
        }
    }

private slots:
    // Block lengths that leave a partial frame at the end (3·128 + 77 leaves 77 samples, 2·256 + 1
    // leaves one, 2·512 + 511 leaves 511), beside whole ones, across five window kinds and both
    // scales.
    void matchesNaiveDft_data()
    {
        QTest::addColumn<int>("windowSize");
        QTest::addColumn<int>("blockLength");
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<bool>("logMode");
        QTest::newRow("128 none, 3 frames and a tail") << 128 << 3 * 128 + 77 << WindowKind::None << false;
        QTest::newRow("128 hamming log") << 128 << 2 * 128 << WindowKind::Hamming << true;
        QTest::newRow("256 hann") << 256 << 2 * 256 + 1 << WindowKind::Hann << false;
        QTest::newRow("512 bartlett log") << 512 << 2 * 512 + 511 << WindowKind::Bartlett << true;
        QTest::newRow("1024 blackman") << 1024 << 1024 << WindowKind::Blackman << false;
        QTest::newRow("2048 hann log") << 2048 << 2048 + 5 << WindowKind::Hann << true;
    }
    // The vector is seeded with three stale 99s, so the test also proves that computeFrameData
    // resizes and overwrites it. The linear tolerance is 5000 · 2e-5 = 0.1, tied to the added
    // tone's amplitude.
    void matchesNaiveDft()
    {
        QFETCH(int, windowSize);
        QFETCH(int, blockLength);
        QFETCH(WindowKind, kind);
        QFETCH(bool, logMode);
        SampleBlock block = ref::noise(blockLength, 7u + unsigned(windowSize), 300.0);
        // A strong line as well, so the dynamic range is that of a real recording.
        const SampleBlock line = ref::tone(blockLength, 0.1234, 5000.0);
        for (int i = 0; i < blockLength; ++i) {
            block[i].re += line[i].re;
            block[i].im += line[i].im;
        }
        QVector<float> frameData(3, 99.0f);  // wrong size and stale values on purpose
        computeFrameData(block, frameData, FrameSettings{windowSize, kind, 1, logMode});
        const auto want = ref::frameData(block, windowSize, kind, logMode);
        // Float DFT error is relative to the frame's energy; in dB it is relative to the value.
        compareToReference(frameData, want, logMode ? 0.02 : 5000.0 * 2e-5);
    }

    void toneAtQuarterRateLandsInEntry384_data()
    {
        QTest::addColumn<bool>("logMode");
        QTest::newRow("linear") << false;
        QTest::newRow("log") << true;
    }
    // One tone at a quarter of the sample rate in four unwindowed 512-sample frames. Entry 384 =
    // 256 + 0.25·512 puts zero frequency at entry 256, the middle of each frame. The peak must
    // read the tone's amplitude, 123, or 20·log10(123) ≈ 41.8 dB. Every other entry must be near
    // zero when linear; in dB it must be exactly 0 or more than 80 dB below the peak.
    void toneAtQuarterRateLandsInEntry384()
    {
        QFETCH(bool, logMode);
        const double amplitude = 123.0;
        const SampleBlock block = ref::tone(4 * 512, 0.25, amplitude);
        QVector<float> frameData;
        computeFrameData(block, frameData, FrameSettings{512, WindowKind::None, 1, logMode});
        QCOMPARE(frameData.size(), 2048);
        const double expected = logMode ? 20 * std::log10(amplitude) : amplitude;
        for (int f = 0; f < 4; ++f) {
            for (int b = 0; b < 512; ++b) {
                const float v = frameData[f * 512 + b];
                if (b == 384)
                    QVERIFY2(std::fabs(v - expected) < 1e-3 * std::fabs(expected), qPrintable(QString::number(v)));
                else if (!logMode)
                    QVERIFY2(v < 1e-3, qPrintable(QString("bin %1: %2").arg(b).arg(v)));
                else
                    QVERIFY2(v == 0.0f || v < expected - 80, qPrintable(QString("bin %1: %2").arg(b).arg(v)));
            }
        }
    }

    // The input amplitude 3 does not matter because the peak is rescaled before squaring. Squaring
    // doubles the frequency to 0.5 cycles per sample, 256 entries above the centre at 256, which
    // wraps to entry 0. Every other entry must stay below 1.
    void powTwoFoldsQuarterRateToEntryZero()
    {
        // Peak scaled to 1400, squared: the line moves to +Fs/2, which is entry 0, at 1400².
        const SampleBlock block = ref::tone(2 * 512, 0.25, 3.0);
        QVector<float> frameData;
        computeFrameData(block, frameData, FrameSettings{512, WindowKind::None, 2, false});
        for (int f = 0; f < 2; ++f) {
            QVERIFY2(std::fabs(frameData[f * 512] - 1400.0 * 1400.0) < 1400.0 * 1400.0 * 1e-4,
                     qPrintable(QString::number(frameData[f * 512])));
            for (int b = 1; b < 512; ++b)
                QVERIFY(frameData[f * 512 + b] < 1.0f);
        }
    }

    void powFourAndEightRepeatTheScaling_data()
    {
        QTest::addColumn<int>("pow");
        QTest::addColumn<int>("bin");
        // A tone at 1/32 cycles per sample: ×4 → 1/8 (entry 256 + 64), ×8 → 1/4 (entry 384).
        QTest::newRow("4") << 4 << 256 + 64;
        QTest::newRow("8") << 8 << 384;
    }
    // One 512-sample frame with a tone of only 0.01. The peak must still reach 1400², as in the
    // pow-2 case, so the result depends neither on the input level nor on how many squarings come
    // first.
    void powFourAndEightRepeatTheScaling()
    {
        QFETCH(int, pow);
        QFETCH(int, bin);
        const SampleBlock block = ref::tone(512, 1.0 / 32, 0.01);
        QVector<float> frameData;
        computeFrameData(block, frameData, FrameSettings{512, WindowKind::None, pow, false});
        QVERIFY2(std::fabs(frameData[bin] - 1400.0 * 1400.0) < 1400.0 * 1400.0 * 1e-3,
                 qPrintable(QString::number(frameData[bin])));
    }

    // Zero input through normalisation, eight-fold power and decibels must give exact zeros, not
    // NaN or infinities. The 1000 entries include the 232 past the third 256-sample frame.
    void allZeroBlockWithPowStaysZero()
    {
        const SampleBlock block(1000, Complex32f{0.0f, 0.0f});
        QVector<float> frameData;
        computeFrameData(block, frameData, FrameSettings{256, WindowKind::Hann, 8, true});
        QCOMPARE(frameData.size(), 1000);
        for (float v : frameData)
            QCOMPARE(v, 0.0f);
    }

    // A real signal has equal magnitudes at ±f, so entries 128 + m and 128 − m of each 256-entry
    // frame must match for m = 1..127. Entry 0, at half the sample rate, has no partner.
    void realInputGivesMirroredHalves()
    {
        SampleBlock block = ref::noise(2 * 256, 3u);
        for (auto &s : block)
            s.im = 0.0f;
        QVector<float> frameData;
        computeFrameData(block, frameData, FrameSettings{256, WindowKind::Hamming, 1, false});
        for (int f = 0; f < 2; ++f)
            for (int m = 1; m < 128; ++m)
                QVERIFY(std::fabs(frameData[f * 256 + 128 + m] - frameData[f * 256 + 128 - m]) < 1e-5f);
    }

    // Three 256-sample frames cover 768 of the 1000 samples; the remaining entries, seeded with
    // 42, must become 0. The second call must also shrink the vector to the new block's 100
    // entries.
    void tailIsClearedEveryTime()
    {
        QVector<float> frameData(1000, 42.0f);
        const SampleBlock block = ref::noise(1000, 5u);
        computeFrameData(block, frameData, FrameSettings{256, WindowKind::None, 1, true});
        for (int i = 768; i < 1000; ++i)
            QCOMPARE(frameData[i], 0.0f);
        // Shorter than one frame: every entry belongs to no frame.
        const SampleBlock shortBlock = ref::noise(100, 6u);
        computeFrameData(shortBlock, frameData, FrameSettings{128, WindowKind::None, 1, false});
        QCOMPARE(frameData, QVector<float>(100, 0.0f));
    }

    // An empty block with default settings leaves the vector's size and values untouched.
    void emptyBlockLeavesFrameDataAlone()
    {
        QVector<float> frameData{1.0f, 2.0f, 3.0f};
        computeFrameData(SampleBlock(), frameData, FrameSettings{});
        QCOMPARE(frameData, (QVector<float>{1.0f, 2.0f, 3.0f}));
    }

    // A vector that last held decibels must end up equal to a fresh linear computation, so no
    // log-mode state carries over between calls.
    void logOffAfterLogOnGivesLinearValuesAgain()
    {
        const SampleBlock block = ref::noise(1024, 8u);
        QVector<float> linear;
        QVector<float> data;
        computeFrameData(block, linear, FrameSettings{512, WindowKind::Hann, 1, false});
        computeFrameData(block, data, FrameSettings{512, WindowKind::Hann, 1, true});
        computeFrameData(block, data, FrameSettings{512, WindowKind::Hann, 1, false});
        QCOMPARE(data, linear);
    }

    // In v the largest magnitude among the components is 4 (v[0].im), so the factor is 1400 / 4 =
    // 350: 2 becomes 700 and −4 becomes −1400, keeping its sign. An all-zero block has no peak to
    // scale and must stay zero.
    void stepsMatchTheirDefinitions()
    {
        // normalizePeak: the largest component, real or imaginary, becomes the target.
        SampleBlock v{{1.0f, -4.0f}, {2.0f, 0.5f}};
        normalizePeak(v, 1400.0f);
        QCOMPARE(v[1].re, 700.0f);
        QCOMPARE(v[0].im, -1400.0f);
        SampleBlock zero(3, Complex32f{0.0f, 0.0f});
        normalizePeak(zero, 1400.0f);
        QCOMPARE(zero[0].re, 0.0f);
        // squareSamples: (1 + 2i)² = −3 + 4i.
        SampleBlock s{{1.0f, 2.0f}};
        squareSamples(s);
        QCOMPARE(s[0].re, -3.0f);
        QCOMPARE(s[0].im, 4.0f);
    }

    // Stepping by 1.37 from 1e-44, below the smallest normal float, up to 1e30 gives about 540
    // values. The tolerance adds 2e-6 absolute to 2e-6 relative for results near 0 dB. Infinity
    // must stay infinite and NaN must stay NaN.
    void decibelsMatchTheLibraryLogarithm()
    {
        // The vectorised logarithm against log10 over many decades, subnormals included.
        QVector<float> values;
        for (float v = 1e-44f; v < 1e30f; v *= 1.37f)
            values.append(v);
        QVector<float> db = values;
        vec::toDecibels(db.data(), db.size());
        for (int i = 0; i < values.size(); ++i) {
            const double want = 20.0 * std::log10(double(values[i]));
            QVERIFY2(std::fabs(db[i] - want) <= 2e-6 * std::fabs(want) + 2e-6,
                     qPrintable(QString("%1: %2 vs %3").arg(values[i]).arg(db[i]).arg(want)));
        }
        QVector<float> special{std::numeric_limits<float>::infinity(), std::nanf("")};
        vec::toDecibels(special.data(), special.size());
        QVERIFY(std::isinf(special[0]));
        QVERIFY(std::isnan(special[1]));
    }

    // After a first 1024-point computation, three more at the same size with another window, pow
    // and log mode must create no further FFT plan.
    void plansAreReusedAcrossComputations()
    {
        const SampleBlock block = ref::noise(4096, 9u);
        QVector<float> data;
        computeFrameData(block, data, FrameSettings{1024, WindowKind::None, 1, false});
        const int plans = FftPlan::cachedPlanCount();
        for (int i = 0; i < 3; ++i)
            computeFrameData(block, data, FrameSettings{1024, WindowKind::Hann, 2, true});
        QCOMPARE(FftPlan::cachedPlanCount(), plans);
    }
};

// Runs the slots without creating any Qt application object.
QTEST_APPLESS_MAIN(TestDspFrames)
#include "test_dsp_frames.moc"
