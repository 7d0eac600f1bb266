/*
 * Checks shiftFrequency, which multiplies a block of complex samples in place by a unit phasor
 * that turns by −2π·f radians per sample, plus an optional start phase. Each test builds input
 * with ref::noise or constant blocks and compares against exact factors computed in double or long
 * double. The tests cover the reduction of f to its fractional cycle, the sign symmetry, the start
 * phase, the no-op cases, and phase drift over a very long block.
 */
#include "frequencyshift.h"
#include "test_dsp_reference.h"

#include <QtTest>

#include <cmath>
#include <vector>

class TestDspShift : public QObject
{
    Q_OBJECT

private slots:
    void quarterRateGivesOneMinusIMinusOneI()
    {
        // Sample k times e^(−iπk/2): 1, −i, −1, i, 1, … exactly.
        SampleBlock block(9, Complex32f{1.0f, 0.0f});
        shiftFrequency(block.data(), block.size(), 0.25f);
        // One period of the expected sequence, indexed by k % 4, so the 9 samples cover two full
        // periods and k = 8 wraps back to 1.
        const float want[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
        for (int k = 0; k < block.size(); ++k) {
            QCOMPARE(block[k].re + 0.0f, want[k % 4][0] + 0.0f);
            QCOMPARE(block[k].im + 0.0f, want[k % 4][1] + 0.0f);
        }
    }

    // Each row pairs f with its fraction of a cycle in [0, 1). For example, −0.1 acts as 0.9, and
    // −3.75 + 4 gives 0.25. The rows use double(f) so the reference matches the float that
    // shiftFrequency actually receives.
    void matchesTheExactFactor_data()
    {
        QTest::addColumn<float>("f");
        QTest::addColumn<double>("reduced");
        QTest::newRow("0.1") << 0.1f << double(0.1f);
        QTest::newRow("-0.1 is the conjugate factor") << -0.1f << 1.0 - double(0.1f);
        QTest::newRow("0.999") << 0.999f << double(0.999f);
        QTest::newRow("1.25 is 0.25") << 1.25f << 0.25;
        QTest::newRow("-3.75 is 0.25") << -3.75f << 0.25;
        QTest::newRow("7.3 reduced") << 7.3f << double(7.3f) - 7.0;
        QTest::newRow("1 is no shift") << 1.0f << 0.0;
        QTest::newRow("-2 is no shift") << -2.0f << 0.0;
    }
    void matchesTheExactFactor()
    {
        QFETCH(float, f);
        QFETCH(double, reduced);
        const SampleBlock original = ref::noise(3001, 11u);
        SampleBlock block = original;
        shiftFrequency(block.data(), block.size(), f);
        for (int k = 0; k < block.size(); ++k) {
            const ref::cd x(original[k].re, original[k].im);
            // Taking fmod of reduced·k keeps the polar angle below one cycle, so the reference
            // keeps full precision even at k near 3000.
            const ref::cd want = x * std::polar(1.0, -2 * ref::pi * std::fmod(reduced * k, 1.0));
            // The tolerance grows with |x| because float rounding error scales with the sample's
            // amplitude.
            QVERIFY2(std::abs(ref::cd(block[k].re, block[k].im) - want) < 1e-5 * (1 + std::abs(x)),
                     qPrintable(QString("k %1").arg(k)));
        }
    }

    // On an all-ones input, e^(+2πifk) and e^(−2πifk) have equal real parts and opposite imaginary
    // parts.
    void negativeFrequencyIsTheConjugateFactor()
    {
        SampleBlock up(100, Complex32f{1.0f, 0.0f});
        SampleBlock down = up;
        shiftFrequency(up.data(), up.size(), 0.0371f);
        shiftFrequency(down.data(), down.size(), -0.0371f);
        for (int k = 0; k < up.size(); ++k) {
            QVERIFY(std::fabs(up[k].re - down[k].re) < 1e-6f);
            QVERIFY(std::fabs(up[k].im + down[k].im) < 1e-6f);
        }
    }

    // With f = 0, every sample is multiplied by e^(iπ/2) = i, so 1 becomes i; checking block[2]
    // shows that the phase also holds beyond the first sample.
    void startPhaseIsAdded()
    {
        SampleBlock block(3, Complex32f{1.0f, 0.0f});
        shiftFrequency(block.data(), block.size(), 0.0f, float(ref::pi / 2));
        QVERIFY(std::fabs(block[2].re) < 1e-6f);
        QVERIFY(std::fabs(block[2].im - 1.0f) < 1e-6f);
    }

    // A zero shift must leave values untouched, including a NaN, and a zero count must not read or
    // write the buffer, even when the pointer is null.
    void zeroFrequencyAndEmptyInputChangeNothing()
    {
        SampleBlock block{{1.5f, -2.5f}, {std::nanf(""), 3.0f}};
        shiftFrequency(block.data(), block.size(), 0.0f);
        QCOMPARE(block[0].re, 1.5f);
        QCOMPARE(block[0].im, -2.5f);
        QVERIFY(std::isnan(block[1].re));
        shiftFrequency(nullptr, 0, 0.3f);
        shiftFrequency(block.data(), 0, 0.3f);
        QCOMPARE(block[0].re, 1.5f);
    }

    // The samples are counted with qint64, and the check samples the start, the middle and the
    // last thousand, where accumulated phase error would be largest.
    void phaseDoesNotDriftOverFiftyMillionSamples()
    {
        // A frequency with every mantissa bit set, so no period divides the block.
        const float f = 0.123456789f;
        const qint64 count = 50000000;
        std::vector<Complex32f> block(static_cast<std::size_t>(count), Complex32f{1.0f, 0.0f});
        shiftFrequency(block.data(), count, f);
        for (qint64 k : {qint64(0), qint64(1), count / 3, count - 1000, count - 1}) {
            // f·k is exact in long double; its fraction is the exact phase in cycles.
            const long double cycles = static_cast<long double>(f) * k;
            const double fraction = double(cycles - std::floor(cycles));
            const double want = -2 * ref::pi * fraction;
            const Complex32f z = block[static_cast<std::size_t>(k)];
            const double got = std::atan2(double(z.im), double(z.re));
            // std::remainder wraps the difference into [−π, π], so a result that is off by a whole
            // turn counts as correct.
            double error = std::remainder(got - want, 2 * ref::pi);
            QVERIFY2(std::fabs(error) < 1e-5, qPrintable(QString("k %1: error %2 rad").arg(k).arg(error)));
            // The magnitude must stay at 1, so neither amplitude nor phase may drift.
            QVERIFY(std::fabs(std::hypot(z.re, z.im) - 1.0) < 1e-5);
        }
    }
};

QTEST_APPLESS_MAIN(TestDspShift)
#include "test_dsp_shift.moc"
