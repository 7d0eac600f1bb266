// Links: tarvix_dsp
#include "templatecorrelator.h"
#include "test_dsp_reference.h"

#include <QtTest>

#include <algorithm>

class TestDspCorrelation : public QObject
{
    Q_OBJECT

private slots:
    // The overlap-save correlation of a long signal, segment by segment as the scorer runs it,
    // against the direct sum: g[p] = Σ_j x[p + j]·conj(q[j]), x zero past its end.
    void matchesTheDirectSum_data()
    {
        QTest::addColumn<int>("signalLength");
        QTest::addColumn<QVector<int>>("templateLengths");
        QTest::newRow("1 × 1") << 1 << QVector<int>{1};
        QTest::newRow("odd sizes") << 333 << QVector<int>{47};
        QTest::newRow("round sizes") << 512 << QVector<int>{128};
        QTest::newRow("template longer than signal") << 50 << QVector<int>{301};
        // Lengths that fill no segment exactly, and templates of two lengths at once.
        QTest::newRow("segments, one-sample template") << 17000 << QVector<int>{1};
        QTest::newRow("segments") << 20000 << QVector<int>{300};
        QTest::newRow("segments, long template") << 20011 << QVector<int>{1000};
        QTest::newRow("two templates") << 9001 << QVector<int>{64, 700};
    }
    void matchesTheDirectSum()
    {
        QFETCH(int, signalLength);
        QFETCH(QVector<int>, templateLengths);
        const SampleBlock x = ref::noise(signalLength, 31u, 100.0);
        QVector<SampleBlock> templates;
        for (int t = 0; t < templateLengths.size(); ++t)
            templates.append(ref::noise(templateLengths[t], 32u + unsigned(t), 50.0));
        TemplateCorrelator correlator(templates);
        QCOMPARE(correlator.step(), correlator.fftSize() - correlator.longest() + 1);
        for (int t = 0; t < templates.size(); ++t) {
            // R[n] = Σ_k x[k]·conj(q[k + n − K]), so g[p] = R[K − p].
            const auto want = ref::correlation(x, templates[t]);
            double largest = 0;
            for (const auto &w : want)
                largest = std::max(largest, std::abs(w));
            for (int s0 = 0; s0 < signalLength; s0 += correlator.step()) {
                Complex32f *in = correlator.input();
                for (int i = 0; i < correlator.fftSize(); ++i)
                    in[i] = s0 + i < signalLength ? x[s0 + i] : Complex32f{0.0f, 0.0f};
                correlator.transformInput();
                const Complex32f *g = correlator.correlation(t);
                for (int i = 0; i < correlator.step() && s0 + i < signalLength; ++i) {
                    const auto w = want[std::size_t(signalLength - (s0 + i))];
                    QVERIFY2(std::abs(ref::cd(g[i].re, g[i].im) - w) < 1e-5 * largest + 1e-3,
                             qPrintable(QString("template %1, position %2").arg(t).arg(s0 + i)));
                }
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestDspCorrelation)
#include "test_dsp_correlation.moc"
