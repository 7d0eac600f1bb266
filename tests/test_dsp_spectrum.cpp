// Links: tarvix_compute
#include "spectrumcompute.h"

#include <QtTest>

#include <cmath>

class TestDspSpectrum : public QObject
{
    Q_OBJECT

private slots:
    // The expected numbers show scale = height·0.9 / (max − min), with the floor at the smallest
    // value. In linear mode that is 100·0.9/10, and in log mode it is 200·0.9/(−10 − (−40)).
    void rangeLinearAndLog()
    {
        const QVector<float> data{1, 5, 3, 2, 0, 4, 10, 6};
        const SpectrumRange linear = spectrumRange(data, false, 100);
        QVERIFY(linear.valid);
        QCOMPARE(linear.levelFloor, 0.0f);
        QCOMPARE(linear.levelScale, 9.0);  // 100 × 0.9 / 10
        const QVector<float> db{-30, -10, -20, -40};
        const SpectrumRange log = spectrumRange(db, true, 200);
        QVERIFY(log.valid);
        QCOMPARE(log.levelFloor, -40.0f);
        QCOMPARE(log.levelScale, 6.0);  // 200 × 0.9 / 30
    }

    // Every row has no spread between maximum and minimum, so no scale can be derived from it.
    void allEqualDataGivesNoRangeNoLinesAndZeroReadouts_data()
    {
        QTest::addColumn<QVector<float>>("data");
        QTest::addColumn<bool>("logMode");
        QTest::newRow("empty") << QVector<float>() << false;
        QTest::newRow("all zero, linear") << QVector<float>(16, 0.0f) << false;
        QTest::newRow("all -20 dB") << QVector<float>(16, -20.0f) << true;
        QTest::newRow("all 3, linear") << QVector<float>(16, 3.0f) << false;
    }
    void allEqualDataGivesNoRangeNoLinesAndZeroReadouts()
    {
        QFETCH(QVector<float>, data);
        QFETCH(bool, logMode);
        const SpectrumRange range = spectrumRange(data, logMode, 100);
        QVERIFY(!range.valid);
        QVector<float> values;
        // lines starts non-empty, so the check proves that spectrumLines clears its output when
        // the range is invalid.
        if (spectrumValues(data, 8, SpectrumMode::Peak, 0, values)) {
            QVector<QLine> lines{QLine(1, 1, 2, 2)};
            spectrumLines(values, range, 1.0, 0, 100, lines);
            QVERIFY(lines.isEmpty());
        }
        // With an invalid range, the level readout gives 0 at any row.
        QCOMPARE(spectrumLevelAt(10, 100, range, logMode), 0.0);
        QCOMPARE(spectrumLevelAt(100, 100, range, logMode), 0.0);
    }

    void valuesByMode()
    {
        // Three frames of W = 4 and a tail of 2.
        const QVector<float> data{1, 2, 3, 4, 5, 0, 1, 8, 3, 1, 2, 0, 99, 99};
        QVector<float> s;
        // Cursor 5 falls inside the frame that starts at 4, so that frame is returned.
        QVERIFY(spectrumValues(data, 4, SpectrumMode::Current, 5, s));
        QCOMPARE(s, (QVector<float>{5, 0, 1, 8}));
        QVERIFY(spectrumValues(data, 4, SpectrumMode::Current, 11, s));  // last whole frame
        QCOMPARE(s, (QVector<float>{3, 1, 2, 0}));
        QVERIFY(!spectrumValues(data, 4, SpectrumMode::Current, 12, s));  // the tail is no frame
        QVERIFY(!spectrumValues(data, 4, SpectrumMode::Current, 14, s));  // cursor at N
        // Mean averages each bin over the three frames; bin 0 is (1 + 5 + 3)/3 = 3, which is
        // written as float thirds to match the summation order.
        QVERIFY(spectrumValues(data, 4, SpectrumMode::Mean, 0, s));
        QCOMPARE(s, (QVector<float>{1.0f / 3 + 5.0f / 3 + 1.0f, 2.0f / 3 + 0.0f + 1.0f / 3, 1.0f / 3 + 1.0f + 2.0f / 3,
                                    4.0f / 3 + 8.0f / 3 + 0.0f}));
        // Peak takes the per-bin maximum over the frames, and the 99s in the tail are ignored.
        QVERIFY(spectrumValues(data, 4, SpectrumMode::Peak, 0, s));
        QCOMPARE(s, (QVector<float>{5, 2, 3, 8}));
    }

    void peakIsTheTrueMaximumBelowZeroDb()
    {
        // With Log on every value of a ±1 recording is below 0 dB; Peak must keep them there.
        const QVector<float> db{-30, -50, -12, -60, -45, -70, -20, -55};
        QVector<float> s;
        QVERIFY(spectrumValues(db, 4, SpectrumMode::Peak, 0, s));
        // Per-bin maxima of the frames {−30, −50, −12, −60} and {−45, −70, −20, −55}; a maximum
        // seeded at 0 would have returned zeros here.
        QCOMPARE(s, (QVector<float>{-30, -50, -12, -55}));
        const SpectrumRange range = spectrumRange(db, true, 70);  // floor −70, 1 px per dB at 0.9·70/63
        QVector<QLine> lines;
        spectrumLines(s, range, 1.0, 0, 70, lines);
        QCOMPARE(lines.size(), 4);
        // The floor is −70, which gives y = 70 − (−12 + 70)·63/58 = 7.
        QCOMPARE(lines[2].y1(), 7);  // the block's largest value sits 10 % below the top
        // Lower levels are drawn lower, which means at a larger y.
        QVERIFY(lines[1].y1() > lines[0].y1());
    }

    // When the data is shorter than one frame, Mean and Peak still succeed and return W zeros,
    // while Current fails.
    void noWholeFrameGivesZeroForMeanAndPeak()
    {
        QVector<float> s;
        QVERIFY(spectrumValues(QVector<float>(3, 7.0f), 4, SpectrumMode::Mean, 0, s));
        QCOMPARE(s, QVector<float>(4, 0.0f));
        QVERIFY(spectrumValues(QVector<float>(3, -7.0f), 4, SpectrumMode::Peak, 0, s));
        QCOMPARE(s, QVector<float>(4, 0.0f));
        QVERIFY(!spectrumValues(QVector<float>(3, 7.0f), 4, SpectrumMode::Current, 0, s));
    }

    void linesOneColumnPerBin()
    {
        const QVector<float> s{0, 5, 10, 2.5f};
        const SpectrumRange range = spectrumRange(s, false, 100);  // scale 9
        QVector<QLine> lines;
        spectrumLines(s, range, 1.0, 0, 100, lines);
        // Each line runs from y = height − (v − floor)·9 down to the bottom row. Bin 1 gives 100 −
        // 45 = 55, and bin 3 gives 77.5, which truncates to 77.
        QCOMPARE(lines, (QVector<QLine>{QLine(0, 100, 0, 100), QLine(1, 55, 1, 100), QLine(2, 10, 2, 100),
                                        QLine(3, 77, 3, 100)}));  // 100 − 22.5 → 77
    }

    void zoomedLinesSpreadBins_data()
    {
        QTest::addColumn<int>("plotWidth");
        QTest::addColumn<QVector<int>>("columns");
        // 4 bins over 10 px: binScale 2.5, each bin 3 columns from trunc(b·2.5), overlapping.
        QTest::newRow("wider") << 10 << QVector<int>{0, 1, 2, 2, 3, 4, 5, 6, 7, 7, 8, 9};
        // 4 bins over 2 px: binScale 0.5, one column each, two bins per column.
        QTest::newRow("narrower") << 2 << QVector<int>{0, 0, 1, 1};
        // Exactly 2 px per bin.
        QTest::newRow("exact") << 8 << QVector<int>{0, 1, 2, 3, 4, 5, 6, 7};
    }
    void zoomedLinesSpreadBins()
    {
        QFETCH(int, plotWidth);
        QFETCH(QVector<int>, columns);
        const QVector<float> s{1, 2, 3, 4};
        const SpectrumRange range = spectrumRange(s, false, 50);
        // With the last argument 1 the scale is plotWidth / bins, and with 0 it falls back to 1.0,
        // as the check at the end shows.
        const double binScale = spectrumBinScale(plotWidth, 4, 1);
        QCOMPARE(binScale, plotWidth / 4.0);
        QVector<QLine> lines;
        spectrumLines(s, range, binScale, 1, 50, lines);
        QVector<int> got;
        for (const QLine &l : lines) {
            QCOMPARE(l.x1(), l.x2());
            QCOMPARE(l.y2(), 50);
            got.append(l.x1());
        }
        QCOMPARE(got, columns);
        QCOMPARE(spectrumBinScale(plotWidth, 4, 0), 1.0);
    }

    void readouts_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<double>("binScale");
        QTest::addColumn<int>("pow");
        QTest::addColumn<double>("frequency");
        // Bin = x / binScale, clamped to 0..512, and frequency = (bin − 256)·48000/512 = (bin −
        // 256)·93.75. For example, the zoomed row gives 375 → 119·93.75 = 11156.25.
        QTest::newRow("column 0") << 0 << 1.0 << 1 << -24000.0;
        QTest::newRow("centre") << 256 << 1.0 << 1 << 0.0;
        QTest::newRow("entry 384") << 384 << 1.0 << 1 << 12000.0;
        QTest::newRow("beyond the last bin") << 900 << 1.0 << 1 << 24000.0;
        QTest::newRow("left of the plot") << -5 << 1.0 << 1 << -24000.0;
        QTest::newRow("pow 2 halves") << 384 << 1.0 << 2 << 6000.0;
        QTest::newRow("zoomed") << 750 << 2.0 << 1 << 11156.25;
    }
    void readouts()
    {
        QFETCH(int, x);
        QFETCH(double, binScale);
        QFETCH(int, pow);
        QFETCH(double, frequency);
        QCOMPARE(spectrumFrequencyAt(x, binScale, 512, 48000, pow), frequency);
    }

    void levelAndSpan()
    {
        const SpectrumRange linear = spectrumRange(QVector<float>{0, 100}, false, 90);  // scale 0.81
        // The scale is 90·0.9/100 = 0.81. Row 9 lies 81 px above the bottom, which is a value of
        // 100, or 40 dB.
        QCOMPARE(spectrumLevelAt(9, 90, linear, false), 20 * std::log10(81 / 0.81));
        QCOMPARE(spectrumLevelAt(90, 90, linear, false), 0.0);   // bottom row
        QCOMPARE(spectrumLevelAt(120, 90, linear, false), 0.0);  // below the plot
        // A row above the plot is clamped to row 0, giving 90 px rather than 100.
        QCOMPARE(spectrumLevelAt(-10, 90, linear, false), 20 * std::log10(90 / 0.81));
        const SpectrumRange log = spectrumRange(QVector<float>{-80, -20}, true, 100);  // scale 1.5
        // The log scale is 100·0.9/60 = 1.5, so row 40 maps to (100 − 40)/1.5 + floor (−80) = −40
        // dB.
        QCOMPARE(spectrumLevelAt(40, 100, log, true), 60 / 1.5 - 80);
        // The span uses the absolute pixel distance divided by binScale: 128 px gives 128·93.75 =
        // 12000 Hz, and in reverse order at scale 2 it gives 64 bins, or 6000 Hz.
        QCOMPARE(spectrumFrequencySpan(100, 228, 1.0, 512, 48000), 12000.0);
        QCOMPARE(spectrumFrequencySpan(228, 100, 2.0, 512, 48000), 6000.0);
    }
};

QTEST_APPLESS_MAIN(TestDspSpectrum)
#include "test_dsp_spectrum.moc"
