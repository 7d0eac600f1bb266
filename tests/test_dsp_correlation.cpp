#include "fftplan.h"
#include "preamblesearch.h"
#include "test_dsp_reference.h"

#include <QtTest>

class TestDspCorrelation : public QObject
{
    Q_OBJECT

private:
    static SampleBlock withPreambleAt(SampleBlock block, const SampleBlock &preamble, int p, float gain = 1.0f)
    {
        for (int j = 0; j < preamble.size(); ++j) {
            const int k = p + j;
            if (k >= 0 && k < block.size()) {
                block[k].re += gain * preamble[j].re;
                block[k].im += gain * preamble[j].im;
            }
        }
        return block;
    }

private slots:
    void matchesTheDirectSum_data()
    {
        QTest::addColumn<int>("blockLength");
        QTest::addColumn<int>("preambleLength");
        QTest::newRow("1 × 1") << 1 << 1;
        QTest::newRow("odd sizes") << 333 << 47;
        QTest::newRow("round sizes") << 512 << 128;
        QTest::newRow("preamble longer than block") << 50 << 301;
        QTest::newRow("prime total") << 996 << 13;  // K + L = 1009
        // Long blocks go through overlap-save segments; lengths that fill no segment exactly.
        QTest::newRow("segments, one-sample preamble") << 17000 << 1;
        QTest::newRow("segments") << 20000 << 300;
        QTest::newRow("segments, long preamble") << 20011 << 1000;
    }
    void matchesTheDirectSum()
    {
        QFETCH(int, blockLength);
        QFETCH(int, preambleLength);
        const SampleBlock x = ref::noise(blockLength, 31u, 100.0);
        const SampleBlock q = ref::noise(preambleLength, 32u, 50.0);
        SampleBlock r;
        crossCorrelate(x, q, r);
        const auto want = ref::correlation(x, q);
        QCOMPARE(r.size(), blockLength + preambleLength);
        double largest = 0;
        for (const auto &w : want)
            largest = std::max(largest, std::abs(w));
        for (int n = 0; n < r.size(); ++n)
            QVERIFY2(std::abs(ref::cd(r[n].re, r[n].im) - want[std::size_t(n)]) < 1e-5 * largest + 1e-3,
                     qPrintable(QString("n %1").arg(n)));
        QCOMPARE(r[0].re, 0.0f);  // lag −K never overlaps
    }

    void emptyInputsGiveZeros()
    {
        SampleBlock r;
        crossCorrelate(SampleBlock(3, Complex32f{1, 1}), SampleBlock(), r);
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[2].re, 0.0f);
        QVERIFY(findPreambles(SampleBlock(), SampleBlock(5, Complex32f{1, 0})).isEmpty());
        QVERIFY(findPreambles(SampleBlock(5, Complex32f{1, 0}), SampleBlock()).isEmpty());
    }

    void onePreambleInWeakNoiseIsFoundAtItsStart()
    {
        const SampleBlock preamble = ref::noise(400, 41u, 1000.0);
        const SampleBlock block = withPreambleAt(ref::noise(20000, 42u, 10.0), preamble, 7321);
        QCOMPARE(findPreambles(block, preamble), QVector<int>{7321});
    }

    void twoCopiesFarApartGiveTwoAscendingPositions()
    {
        const SampleBlock preamble = ref::noise(300, 43u, 1000.0);
        SampleBlock block = withPreambleAt(ref::noise(30000, 44u, 10.0), preamble, 4000);
        block = withPreambleAt(block, preamble, 9000);
        QCOMPARE(findPreambles(block, preamble), (QVector<int>{4000, 9000}));
    }

    void closeCopiesMergeIntoTheStrongerPeak()
    {
        const SampleBlock preamble = ref::noise(200, 45u, 1000.0);
        SampleBlock block = withPreambleAt(ref::noise(20000, 46u, 10.0), preamble, 6000, 1.0f);
        block = withPreambleAt(block, preamble, 6700, 2.0f);
        QCOMPARE(findPreambles(block, preamble), QVector<int>{6700});
    }

    void allZeroBlockFindsNothing()
    {
        QVERIFY(findPreambles(SampleBlock(5000, Complex32f{0, 0}), ref::noise(100, 47u)).isEmpty());
    }

    void positionRules_data()
    {
        QTest::addColumn<QVector<float>>("magnitudes");
        QTest::addColumn<int>("blockLength");
        QTest::addColumn<QVector<int>>("positions");
        QVector<float> single(20, 0.0f);
        single[15] = 10.0f;  // mean 0.5, threshold 2.5
        QTest::newRow("single candidate past K stays negative") << single << 10 << QVector<int>{-5};
        QVector<float> two(3000, 0.0f);
        two[100] = 10.0f;
        two[2950] = 10.0f;  // beyond K = 2900: clamped, as there are two groups
        QTest::newRow("two groups, one clamped at 0") << two << 2900 << QVector<int>{0, 2800};
        QVector<float> gap(5000, 0.0f);
        gap[1000] = 10.0f;
        gap[2000] = 11.0f;  // exactly 1000 apart: one group, the stronger wins
        gap[4000] = 10.0f;  // 2000 further: a new group
        QTest::newRow("gap of 1000 joins, more splits") << gap << 5000 << QVector<int>{1000, 3000};
        QVector<float> tie(5000, 0.0f);
        tie[100] = 10.0f;
        tie[600] = 10.0f;  // equal magnitudes: the earlier stays
        tie[3000] = 0.01f;  // not above 5 × mean (0.02001)
        QTest::newRow("tie keeps the earlier") << tie << 5000 << QVector<int>{4900};
        QVector<float> flat(100, 1.0f);
        QTest::newRow("nothing above 5 × mean") << flat << 90 << QVector<int>{};
        QVector<float> exact(10, 0.0f);
        exact[3] = 2.0f;
        exact[4] = 10.0f;  // mean 1.2, threshold 6: only index 4 (strictly greater)
        QTest::newRow("strictly above the threshold") << exact << 8 << QVector<int>{4};
    }
    void positionRules()
    {
        QFETCH(QVector<float>, magnitudes);
        QFETCH(int, blockLength);
        QFETCH(QVector<int>, positions);
        QCOMPARE(preamblePositions(magnitudes, blockLength), positions);
    }

    void friendlySizes()
    {
        QCOMPARE(fftFriendlySize(1), 1);
        QCOMPARE(fftFriendlySize(1009), 1024);
        QCOMPARE(fftFriendlySize(1025), 1029);  // 3 · 7³
        QCOMPARE(fftFriendlySize(2 * 3 * 5 * 7 * 11), 2352);  // 2310 has the factor 11
        QCOMPARE(fftFriendlySize((1 << 20) + 1024), 1049760);
        for (int n = 2; n < 3000; ++n) {
            int m = fftFriendlySize(n);
            QVERIFY(m >= n);
            for (int p : {2, 3, 5, 7})
                while (m % p == 0)
                    m /= p;
            QCOMPARE(m, 1);
        }
    }
};

QTEST_APPLESS_MAIN(TestDspCorrelation)
#include "test_dsp_correlation.moc"
