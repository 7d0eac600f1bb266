// The pure pieces behind the window's burst list: which bursts a filter passes, where a burst
// lies in a block read inverted or shifted, and which burst Next and Previous Burst go to.
#include "burstfilter.h"
#include "burstoutline.h"
#include "burststep.h"
#include "frequencyshift.h"
#include "sigmfmeta.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <complex>

class TestSessionBursts : public QObject
{
    Q_OBJECT

private slots:
    void filterPasses_data();
    void filterPasses();
    void outlineInBlock_data();
    void outlineInBlock();
    void stepping_data();
    void stepping();
    void sigmfAnnotationsAppendInOrder();
};

namespace {

// Sets only the fields the filter rows vary; start and band keep their defaults.
Burst burstAt(double offsetHz, double snrDb, qint64 samples, Modulation modulation)
{
    Burst burst;
    burst.offsetHz = offsetHz;
    burst.snrDb = snrDb;
    burst.samples = samples;
    burst.modulation = modulation;
    return burst;
}

}  // namespace

void TestSessionBursts::filterPasses_data()
{
    QTest::addColumn<double>("centre");     // NaN: unknown
    QTest::addColumn<double>("offset");     // the burst's
    QTest::addColumn<double>("snr");
    QTest::addColumn<double>("lowHz");      // the filter's, ±inf open
    QTest::addColumn<double>("highHz");
    QTest::addColumn<double>("minSnr");
    QTest::addColumn<double>("minDuration");
    QTest::addColumn<int>("modulation");    // -1: any
    QTest::addColumn<bool>("passes");

    // A NaN centre, offset or SNR stands for a value the burst does not know.
    const double nan = std::nan("");
    const double inf = BurstFilter::open;
    // The burst: 2 ms at 1 MS/s, ook.
    QTest::newRow("open") << nan << nan << nan << -inf << inf << -inf << 0.0 << -1 << true;
    QTest::newRow("offset inside") << nan << 1000.0 << 10.0 << 0.0 << 2000.0 << -inf << 0.0 << -1 << true;
    QTest::newRow("offset below") << nan << -1.0 << 10.0 << 0.0 << 2000.0 << -inf << 0.0 << -1 << false;
    // With a known centre the filter compares centre plus offset: 433.92e6 + 1000 = 433.921e6,
    // which lies within 433.92e6 .. 433.93e6.
    QTest::newRow("absolute inside") << 433.92e6 << 1000.0 << 10.0 << 433.92e6 << 433.93e6 << -inf << 0.0 << -1 << true;
    // The same burst is at 433.921e6 absolute, far above 0 .. 2000 Hz, so it fails even though its
    // offset alone would fit.
    QTest::newRow("absolute compared, not the offset") << 433.92e6 << 1000.0 << 10.0 << 0.0 << 2000.0 << -inf << 0.0 << -1
                                                         << false;
    QTest::newRow("unknown centre fails a set range") << nan << nan << 10.0 << 0.0 << inf << -inf << 0.0 << -1 << false;
    // The SNR bound is inclusive: 12.0 against a minimum of 12.0 passes.
    QTest::newRow("snr at the bound") << nan << 0.0 << 12.0 << -inf << inf << 12.0 << 0.0 << -1 << true;
    QTest::newRow("snr below") << nan << 0.0 << 11.9 << -inf << inf << 12.0 << 0.0 << -1 << false;
    QTest::newRow("unknown snr fails a set bound") << nan << 0.0 << nan << -inf << inf << 0.0 << 0.0 << -1 << false;
    // 2000 samples at 1 MS/s last 0.002 s, exactly the bound, so the burst passes; 0.0021 s in the
    // next row is longer than it.
    QTest::newRow("duration at the bound") << nan << 0.0 << 10.0 << -inf << inf << -inf << 0.002 << -1 << true;
    QTest::newRow("duration short") << nan << 0.0 << 10.0 << -inf << inf << -inf << 0.0021 << -1 << false;
    QTest::newRow("class") << nan << 0.0 << 10.0 << -inf << inf << -inf << 0.0 << int(Modulation::Ook) << true;
    QTest::newRow("other class") << nan << 0.0 << 10.0 << -inf << inf << -inf << 0.0 << int(Modulation::Fsk) << false;
}

void TestSessionBursts::filterPasses()
{
    QFETCH(double, centre);
    QFETCH(double, offset);
    QFETCH(double, snr);
    QFETCH(double, lowHz);
    QFETCH(double, highHz);
    QFETCH(double, minSnr);
    QFETCH(double, minDuration);
    QFETCH(int, modulation);
    QFETCH(bool, passes);
    BurstFilter filter;
    filter.lowHz = lowHz;
    filter.highHz = highHz;
    filter.minSnrDb = minSnr;
    filter.minDurationS = minDuration;
    // -1 in the row means any modulation, and std::max keeps the cast from ever seeing -1.
    filter.anyModulation = modulation < 0;
    filter.modulation = Modulation(std::max(0, modulation));
    const Burst burst = burstAt(offset, snr, 2000, Modulation::Ook);
    // The single check and the list filter must agree: both copies are kept or both are dropped.
    QCOMPARE(burstPasses(filter, burst, 1000000, centre), passes);
    QCOMPARE(filterBursts({burst, burst}, filter, 1000000, centre).size(), passes ? 2 : 0);
}

void TestSessionBursts::outlineInBlock_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<double>("shift");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");

    // The burst occupies 10 .. 30 kHz above the capture centre.
    QTest::newRow("as read") << false << 0.0 << 10e3 << 30e3;
    // The outline is the band minus the shift: 10e3 - 20e3 = -10e3 and 30e3 - 20e3 = 10e3.
    QTest::newRow("shifted up to it") << false << 20e3 << -10e3 << 10e3;
    // Inversion mirrors the band about the centre, so 10 .. 30 kHz becomes -30 .. -10 kHz with its
    // edges swapped.
    QTest::newRow("inverted") << true << 0.0 << -30e3 << -10e3;
    // Mirrored to -30 .. -10 kHz, then a shift of -20 kHz moves it up by 20 kHz to -10 .. 10 kHz.
    QTest::newRow("inverted, then shifted") << true << -20e3 << -10e3 << 10e3;
}

// Checked against the block itself: a tone at the burst's edge, read with Inv and the shift,
// lands at the outline's edge.
void TestSessionBursts::outlineInBlock()
{
    QFETCH(bool, inverted);
    QFETCH(double, shift);
    QFETCH(double, low);
    QFETCH(double, high);
    Burst burst;
    burst.start = 5000;
    burst.samples = 700;
    burst.lowHz = 10e3;
    burst.highHz = 30e3;
    // The block starts at sample 4000, so the burst at 5000 appears from 5000 - 4000 = 1000 for
    // its 700 samples.
    const BurstOutline outline = burstOutlineInBlock(burst, 4000, inverted, shift);
    QVERIFY(outline.shown);
    QCOMPARE(outline.first, qint64(1000));
    QCOMPARE(outline.count, qint64(700));
    QCOMPARE(outline.lowHz, low);
    QCOMPARE(outline.highHz, high);

    // Tones at the band's edges, read as the block is (conjugated when inverted, then shifted),
    // come out at the outline's edges.
    const double rate = 1e6;
    QVector<double> edges;
    for (double hz : {burst.lowHz, burst.highHz}) {
        QVector<Complex32f> tone(1000);
        for (int k = 0; k < tone.size(); ++k) {
            const double phase = 2 * M_PI * hz * k / rate;
            // Negating the imaginary part conjugates the tone, which is how an inverted block
            // reads it.
            tone[k] = Complex32f{float(std::cos(phase)), float(inverted ? -std::sin(phase) : std::sin(phase))};
        }
        // The shift is passed as a fraction of the sample rate, in cycles per sample.
        shiftFrequency(tone.data(), tone.size(), float(shift / rate));
        // Summing each sample times the conjugate of the one before gives a vector whose angle is
        // the mean phase step per sample; times rate / 2π that is the frequency in Hz, within
        // ±rate / 2.
        std::complex<double> turn = 0;
        for (int k = 1; k < tone.size(); ++k)
            turn += std::complex<double>(tone[k].re, tone[k].im) * std::complex<double>(tone[k - 1].re, -tone[k - 1].im);
        edges.append(std::arg(turn) * rate / (2 * M_PI));
    }
    // Inversion swaps which tone comes out lower, so the edges are sorted before being compared.
    std::sort(edges.begin(), edges.end());
    // Each measured edge must land within 1 Hz of the outline's edge.
    QVERIFY(std::abs(edges[0] - outline.lowHz) < 1.0 && std::abs(edges[1] - outline.highHz) < 1.0);
}

void TestSessionBursts::stepping_data()
{
    QTest::addColumn<QVector<qint64>>("starts");
    QTest::addColumn<int>("current");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("expected");

    // Block of 1000: a burst at s is shown from s - 100.
    const QVector<qint64> starts{50, 80, 5000, 5000, 9000};
    // No burst is current and the block starts at 0; bursts 0 and 1 already lie in the shown 0 ..
    // 999, so Next goes to burst 2.
    QTest::newRow("from the start") << starts << -1 << qint64(0) << true << 2;
    // The block 4000 .. 4999 does not reach 5000, so Next still goes to burst 2, the first of the
    // pair.
    QTest::newRow("pair at one time: first") << starts << -1 << qint64(4000) << true << 2;
    // Within a pair that starts at one time, Next steps by index, from 2 to 3.
    QTest::newRow("pair at one time: second") << starts << 2 << qint64(4900) << true << 3;
    QTest::newRow("after the pair") << starts << 3 << qint64(4900) << true << 4;
    // After the last burst, Next returns -1.
    QTest::newRow("last") << starts << 4 << qint64(8900) << true << -1;
    // With the block at 6000, far from current burst 4's 8900, Next goes to the first burst after
    // the block, which is burst 4 again.
    QTest::newRow("block moved away: the next after it") << starts << 4 << qint64(6000) << true << 4;
    // Previous from 8900 with no current burst enters the pair at its last member, 3.
    QTest::newRow("back into the pair: its last") << starts << -1 << qint64(8900) << false << 3;
    QTest::newRow("back within the pair") << starts << 3 << qint64(4900) << false << 2;
    QTest::newRow("back from the pair to the start") << starts << 2 << qint64(4900) << false << 1;
    QTest::newRow("bursts near the start share block 0") << starts << 1 << qint64(0) << false << 0;
    QTest::newRow("first") << starts << 0 << qint64(0) << false << -1;
    // With no bursts, stepping returns -1.
    QTest::newRow("none") << QVector<qint64>() << -1 << qint64(0) << true << -1;
}

void TestSessionBursts::stepping()
{
    QFETCH(QVector<qint64>, starts);
    QFETCH(int, current);
    QFETCH(qint64, first);
    QFETCH(bool, next);
    QFETCH(int, expected);
    // Every row uses a block of 1000 samples.
    const int index = next ? nextBurstIndex(starts, current, first, 1000) : previousBurstIndex(starts, current, first, 1000);
    QCOMPARE(index, expected);
}

void TestSessionBursts::sigmfAnnotationsAppendInOrder()
{
    // The large integer in "global" must survive the rewrite, and the middle annotation has no
    // sample start.
    const QByteArray json("{\"global\":{\"core:datatype\":\"cu8\",\"x:big\":12345678901234},"
                          "\"annotations\":[{\"core:sample_start\":100},{\"odd\":true},{\"core:sample_start\":900}]}");
    const QJsonArray added{QJsonObject{{"core:sample_start", 500}}, QJsonObject{{"core:sample_start", 1000}}};
    QByteArray result;
    QString reason;
    QVERIFY2(appendSigmfAnnotations(json, added, result, &reason), qPrintable(reason));
    const QJsonObject root = QJsonDocument::fromJson(result).object();
    // Read back as a double, 12345678901234 is unchanged.
    QCOMPARE(root.value("global").toObject().value("x:big").toDouble(), 12345678901234.0);
    const QJsonArray annotations = root.value("annotations").toArray();
    // Three annotations are kept and two are added.
    QCOMPARE(annotations.size(), 5);
    // The unplaceable one stays right behind the one before it.
    QCOMPARE(annotations[0].toObject().value("core:sample_start").toInt(), 100);
    QVERIFY(annotations[1].toObject().value("odd").toBool());
    QCOMPARE(annotations[2].toObject().value("core:sample_start").toInt(), 500);
    QCOMPARE(annotations[3].toObject().value("core:sample_start").toInt(), 900);
    QCOMPARE(annotations[4].toObject().value("core:sample_start").toInt(), 1000);

    // A top-level array, an "annotations" that is an object, and truncated JSON must each fail
    // with a reason.
    for (const QByteArray &bad : {QByteArray("[1]"), QByteArray("{\"annotations\":{}}"), QByteArray("{")}) {
        // The preset result is not compared; only the return value and the reason are checked.
        result = "x";
        QVERIFY(!appendSigmfAnnotations(bad, added, result, &reason));
        QVERIFY(!reason.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestSessionBursts)
#include "test_session_bursts.moc"
