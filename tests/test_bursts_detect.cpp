// Links: tarvix_analysis
// The burst detector on recordings of known bursts made in the test: each burst's edges, centre,
// class and rate against the values it was made with, and the cases that test a detector's
// judgement (bursts side by side, gaps inside a packet, the recording's ends, nothing at all).
#include "burstdetector.h"
#include "burstscan.h"
#include "burstwaveform.h"
#include "testbursts.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

using TestBursts::Keying;
using TestBursts::Sample;
using TestBursts::Shape;

constexpr double rate = 1e6;
constexpr double noisePower = 100.0;
constexpr double gain = 10.0;  // noise of 70 steps of a 16-bit component

QVector<Sample> noiseWith(qint64 count, const QVector<Shape> &shapes, std::uint64_t seed)
{
    QVector<Sample> samples = TestBursts::noise(count, noisePower, seed);
    for (const Shape &shape : shapes)
        TestBursts::addBurst(samples, shape, rate, noisePower);
    return samples;
}

Shape burst(Keying keying, qint64 start, qint64 length, double offsetHz, double symbolRate, double snrDb,
           std::uint64_t seed, double deviationHz = 0)
{
    Shape shape;
    shape.keying = keying;
    shape.start = start;
    shape.length = length;
    shape.offsetHz = offsetHz;
    shape.symbolRate = symbolRate;
    shape.deviationHz = deviationHz;
    shape.snrDb = snrDb;
    shape.seed = seed;
    return shape;
}

QString keyingName(Keying keying)
{
    const char *names[] = {"ook", "fsk", "psk", "cw"};
    return QLatin1String(names[int(keying)]);
}

} // namespace

class TestBurstsDetect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void singleBurstsAreMeasured_data();
    void singleBurstsAreMeasured();
    void simultaneousBurstsOnTwoFrequenciesAreTwo();
    void gapsInsideAPacketDoNotSplitIt();
    void narrowBurstsAFewKilohertzApartAreTwo();
    void aShortBurstOfMostlyLongPulsesIsOnOffKeyed();
    void aWeakBurstOutlastingAStrongNeighbourIsKept();
    void aShortFskBurstBesideALongKeyedOneIsItsOwn_data();
    void aShortFskBurstBesideALongKeyedOneIsItsOwn();
    void theTonesOfAWeakFskBurstAreOneBurst_data();
    void theTonesOfAWeakFskBurstAreOneBurst();
    void rowsAfterAResetAreOneBurst();
    void aSpurStartingWithAStrongBurstIsDropped();
    void aBurstAcrossTheJointsIsFoundOnce_data();
    void aBurstAcrossTheJointsIsFoundOnce();
    void noiseAloneHoldsNoBurst();
    void aCarrierIsOneBurstAsLongAsTheRecording();
    void burstsCutByTheEndsAreFlagged();
    void onOffKeyingCutInAGapIsFlagged_data();
    void onOffKeyingCutInAGapIsFlagged();
    void everyFormatFindsTheSameBurst_data();
    void everyFormatFindsTheSameBurst();
    void progressIsReportedAndCancelStops();
    void unreadableRecordingsFail();

private:
    Recording write(const QString &name, const QVector<Sample> &samples, int resolution = ResolutionS16,
                    double scale = gain);
    BurstScanResult find(const QString &name, const QVector<Sample> &samples, const BurstSettings &settings = BurstSettings());

    QTemporaryDir dir;
};

void TestBurstsDetect::initTestCase() { QVERIFY(dir.isValid()); }

Recording TestBurstsDetect::write(const QString &name, const QVector<Sample> &samples, int resolution, double scale)
{
    Recording recording;
    recording.path = dir.filePath(name);
    recording.resolution = resolution;
    recording.sampleRate = qint64(rate);
    QByteArray bytes;
    switch (resolution) {
    case ResolutionU8: bytes = TestBursts::toCu8(samples, scale); break;
    case ResolutionF32: bytes = TestBursts::toCf32(samples, scale); break;
    case ResolutionS8: {
        const QByteArray unsignedBytes = TestBursts::toCu8(samples, scale);
        bytes.resize(unsignedBytes.size());
        for (int k = 0; k < bytes.size(); ++k)
            bytes[k] = char(int(quint8(unsignedBytes[k])) - 128);
        break;
    }
    default: bytes = TestBursts::toCs16(samples, scale); break;
    }
    if (!writeFile(recording.path, bytes))
        qFatal("cannot write %s", qPrintable(recording.path));
    recording.sampleCount = samples.size();
    return recording;
}

BurstScanResult TestBurstsDetect::find(const QString &name, const QVector<Sample> &samples, const BurstSettings &settings)
{
    return findBursts(write(name, samples), settings);
}

// One burst in 0.2 s of noise, each class at a few rates and SNRs. The tolerances are those the
// detector is held to: edges within 1 % of the length or one symbol, the centre within 2 % of the
// occupied band or 200 Hz, the symbol rate within 2 %.
void TestBurstsDetect::singleBurstsAreMeasured_data()
{
    QTest::addColumn<int>("keying");
    QTest::addColumn<double>("symbolRate");
    QTest::addColumn<double>("deviation");
    QTest::addColumn<double>("snr");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<double>("offset");
    const struct
    {
        Keying keying;
        double symbolRate, deviation, snr;
        qint64 length;
        double offset;
    } cases[] = {
        {Keying::Ook, 2000, 0, 20, 20000, 100000},    {Keying::Ook, 2000, 0, 30, 20000, -300000},
        {Keying::Ook, 300, 0, 30, 60000, -50000},     {Keying::Ook, 10000, 0, 20, 8000, 250000},
        {Keying::Fsk, 10000, 20000, 12, 20000, 120000}, {Keying::Fsk, 10000, 20000, 20, 20000, -120000},
        {Keying::Fsk, 100000, 50000, 20, 10000, -200000}, {Keying::Fsk, 1000, 25000, 20, 50000, 30000},
        {Keying::Psk, 20000, 0, 20, 20000, 50000},    {Keying::Psk, 5000, 0, 25, 30000, -150000},
        {Keying::Cw, 1000, 0, 25, 5000, -70000},      {Keying::Cw, 1000, 0, 30, 100000, 400000},
        // Narrow and weak: a carrier of 12 dB is a few dB in a coarse cell (the fine pass finds
        // it); slow two-tone keying as weak.
        {Keying::Cw, 1000, 0, 12, 20000, -230000},    {Keying::Fsk, 1000, 1500, 10, 60000, -80000},
        {Keying::Fsk, 600, 1000, 12, 60000, 280000},
        // Long carriers of some 15 dB: the narrow band that finds them rises over more than the
        // margin of their frames, and a wide one's noise crosses the middle often near their
        // edges. A short one beside them, whose band is wide.
        {Keying::Cw, 1000, 0, 15, 60000, 150000},     {Keying::Cw, 1000, 0, 16, 10000, 90000},
        {Keying::Cw, 1000, 0, 25, 1500, 60000},
    };
    for (const auto &c : cases) {
        QTest::addRow("%s %g Bd %g dB at %g Hz", qPrintable(keyingName(c.keying)), c.symbolRate, c.snr, c.offset)
            << int(c.keying) << c.symbolRate << c.deviation << c.snr << c.length << c.offset;
    }
}

void TestBurstsDetect::singleBurstsAreMeasured()
{
    QFETCH(int, keying);
    QFETCH(double, symbolRate);
    QFETCH(double, deviation);
    QFETCH(double, snr);
    QFETCH(qint64, length);
    QFETCH(double, offset);
    const Shape shape = burst(Keying(keying), 70001, length, offset, symbolRate, snr, quint64(length) + quint64(snr), deviation);
    const BurstScanResult result = find(QStringLiteral("single.cs16"), noiseWith(200000, {shape}, 3));
    QCOMPARE(result.status, BurstScanResult::Finished);
    QCOMPARE(result.samples, qint64(200000));
    QCOMPARE(result.bursts.size(), 1);
    const Burst &b = result.bursts.first();

    const double symbol = rate / symbolRate;
    const double edgeTolerance = std::max(0.01 * double(length), Keying(keying) == Keying::Cw ? 0.0 : symbol);
    QVERIFY2(std::abs(double(b.start - shape.start)) <= edgeTolerance, qPrintable(QString::number(b.start)));
    QVERIFY2(std::abs(double(b.start + b.samples - shape.start - shape.length)) <= edgeTolerance,
             qPrintable(QString::number(b.start + b.samples)));
    QVERIFY(!b.cut);
    QVERIFY2(std::abs(b.offsetHz - offset) <= std::max(0.02 * b.bandwidthHz, 200.0), qPrintable(QString::number(b.offsetHz)));
    QVERIFY(b.lowHz <= offset && b.highHz >= offset);
    QVERIFY(b.bandwidthHz > 0 && b.bandwidthHz == b.highHz - b.lowHz);
    QCOMPARE(modulationName(b.modulation), keyingName(Keying(keying)));
    if (Keying(keying) == Keying::Cw) {
        QVERIFY(std::isnan(b.symbolRate));
        QVERIFY(std::isnan(b.elementUs));
    } else {
        QVERIFY2(std::abs(b.symbolRate / symbolRate - 1) <= 0.02, qPrintable(QString::number(b.symbolRate)));
        QVERIFY2(std::abs(b.elementUs / (1e6 / symbolRate) - 1) <= 0.1, qPrintable(QString::number(b.elementUs)));
    }
    QVERIFY(b.snrDb > 6);
    QVERIFY(b.peakDbfs > b.meanDbfs && b.peakDbfs < 0);
}

// Two bursts at the same time 200 kHz apart, and a third on the first's frequency after a pause
// longer than the hold.
void TestBurstsDetect::simultaneousBurstsOnTwoFrequenciesAreTwo()
{
    const QVector<Shape> shapes = {burst(Keying::Ook, 50000, 30000, -100000, 4000, 20, 1),
                                 burst(Keying::Fsk, 60000, 30000, 100000, 10000, 20, 2, 20000),
                                 burst(Keying::Ook, 110000, 20000, -100000, 4000, 20, 3)};
    const BurstScanResult result = find(QStringLiteral("two.cs16"), noiseWith(200000, shapes, 5));
    QCOMPARE(result.bursts.size(), 3);
    const Burst &a = result.bursts[0], &b = result.bursts[1], &c = result.bursts[2];
    QVERIFY(std::abs(a.start - 50000) < 250 && std::abs(a.offsetHz + 100000) < 1000);
    QVERIFY(std::abs(b.start - 60000) < 100 && std::abs(b.offsetHz - 100000) < 1000);
    QVERIFY(std::abs(c.start - 110000) < 250 && std::abs(c.offsetHz + 100000) < 1000);
    QCOMPARE(a.modulation, Modulation::Ook);
    QCOMPARE(b.modulation, Modulation::Fsk);
}

// An on-off keyed packet of three groups of pulses with pauses of 2 to 8 ms between them (within
// the default hold of 10 ms) is one burst; with a hold of 1 ms it falls apart.
void TestBurstsDetect::gapsInsideAPacketDoNotSplitIt()
{
    const QVector<Shape> groups = {burst(Keying::Ook, 50000, 6000, 0, 5000, 20, 1),
                                  burst(Keying::Ook, 59000, 6000, 0, 5000, 20, 2),
                                  burst(Keying::Ook, 72000, 6000, 0, 5000, 20, 3)};
    const QVector<Sample> samples = noiseWith(150000, groups, 7);
    BurstScanResult result = find(QStringLiteral("packet.cs16"), samples);
    QCOMPARE(result.bursts.size(), 1);
    QVERIFY(std::abs(result.bursts[0].start - 50000) <= 200);
    QVERIFY(std::abs(result.bursts[0].start + result.bursts[0].samples - 78000) <= 200);

    BurstSettings shortHold;
    shortHold.holdS = 0.001;
    result = find(QStringLiteral("packet.cs16"), samples, shortHold);
    QCOMPARE(result.bursts.size(), 3);
}

// A carrier and slow two-tone keying 11 kHz apart at one time: under three bins of the coarse
// frames apart, which bridge them; the fine frames tell them apart.
void TestBurstsDetect::narrowBurstsAFewKilohertzApartAreTwo()
{
    const QVector<Shape> shapes = {burst(Keying::Cw, 50000, 20000, 30000, 1000, 20, 1),
                                 burst(Keying::Fsk, 55000, 30000, 41000, 1000, 20, 2, 1500)};
    const BurstScanResult result = find(QStringLiteral("near.cs16"), noiseWith(150000, shapes, 11));
    QCOMPARE(result.bursts.size(), 2);
    const Burst &a = result.bursts[0], &b = result.bursts[1];
    QVERIFY2(std::abs(a.start - 50000) < 250 && std::abs(a.offsetHz - 30000) < 200, qPrintable(QString::number(a.offsetHz)));
    QVERIFY2(std::abs(b.start - 55000) < 250 && std::abs(b.offsetHz - 41000) < 400, qPrintable(QString::number(b.offsetHz)));
    QCOMPARE(a.modulation, Modulation::Cw);
    QCOMPARE(b.modulation, Modulation::Fsk);
}

// Eleven pulse widths at 3.3 kBd, nine of them long (two elements of three): the carrier's line
// holds most of the power, and the band around it alone shows a carrier, not the keying.
void TestBurstsDetect::aShortBurstOfMostlyLongPulsesIsOnOffKeyed()
{
    BurstWaveform::Keying keying;
    keying.modulation = BurstWaveform::Modulation::Ook;
    keying.coding = BurstWaveform::Coding::Pwm;
    keying.symbolRate = 3300;
    BurstWaveform::Waveform w = BurstWaveform::synthesise(keying, {QStringLiteral("10111111110")}, rate);
    BurstWaveform::shiftCarrier(w, -200000, 0.4, rate);
    QVector<Sample> samples = TestBursts::noise(100000, noisePower, 4);
    const double amplitude = std::sqrt(noisePower * 10.0);  // 10 dB a sample, some 30 dB in its band
    for (size_t n = 0; n < w.samples.size(); ++n)
        samples[int(40000 + n)] += amplitude * Sample(w.samples[n]);
    const BurstScanResult result = find(QStringLiteral("pulses.cs16"), samples);
    QCOMPARE(result.bursts.size(), 1);
    const Burst &b = result.bursts.first();
    QCOMPARE(modulationName(b.modulation), QStringLiteral("ook"));
    // Its element, the short pulse.
    QVERIFY2(std::abs(b.elementUs - 1e6 / 3300) < 0.1 * 1e6 / 3300, qPrintable(QString::number(b.elementUs)));
}

// A strong on-off keyed burst and a weak one 6 kHz above it that starts during it and runs on
// long after it: the strong one's spread joins them in the detector's cells, and the weak one
// is found beyond the strong one's end, on its own band.
void TestBurstsDetect::aWeakBurstOutlastingAStrongNeighbourIsKept()
{
    const QVector<Shape> shapes = {burst(Keying::Ook, 50000, 20000, 100000, 1000, 30, 1),
                                   burst(Keying::Ook, 55000, 50000, 109000, 600, 16, 2)};
    const BurstScanResult result = find(QStringLiteral("outlasting.cs16"), noiseWith(150000, shapes, 17));
    QCOMPARE(result.bursts.size(), 2);
    const Burst &strong = result.bursts[0], &weak = result.bursts[1];
    QVERIFY2(std::abs(strong.start - 50000) < 250 && std::abs(strong.offsetHz - 100000) < 1000,
             qPrintable(QString::number(strong.offsetHz)));
    QVERIFY2(weak.start < 80000 && std::abs(weak.start + weak.samples - 105000) < 1700,
             qPrintable(QStringLiteral("%1 +%2").arg(weak.start).arg(weak.samples)));
    QVERIFY2(std::abs(weak.offsetHz - 109000) < 1000, qPrintable(QString::number(weak.offsetHz)));
}

// A long on-off keyed burst and short two-tone keyed ones during it whose lower tone's spread
// ends about 10 kHz above its band: the quiet bins between them are too few to part them in
// the detector's cells, yet the short ones start and stop apart from the long one. Each is a
// burst of its own, whether or not the long one is there; and a two-tone burst whose tones stand
// apart by such quiet bins stays one burst, as they start and stop together.
void TestBurstsDetect::aShortFskBurstBesideALongKeyedOneIsItsOwn_data()
{
    QTest::addColumn<bool>("keyedOne");
    QTest::addColumn<double>("symbolRate");
    QTest::addColumn<double>("deviation");
    QTest::addRow("beside keying") << true << 14000.0 << 12500.0;
    QTest::addRow("alone") << false << 14000.0 << 12500.0;
    QTest::addRow("tones apart, beside keying") << true << 4000.0 << 10000.0;
    QTest::addRow("tones apart, alone") << false << 4000.0 << 10000.0;
}

void TestBurstsDetect::aShortFskBurstBesideALongKeyedOneIsItsOwn()
{
    QFETCH(bool, keyedOne);
    QFETCH(double, symbolRate);
    QFETCH(double, deviation);
    const double fskOffset = 112000 + deviation + symbolRate;
    const Shape keyed = burst(Keying::Ook, 20000, 170000, 100000, 1600, 30, 1);
    const QVector<Shape> fsk = {burst(Keying::Fsk, 60000, 10800, fskOffset, symbolRate, 22, 2, deviation),
                                burst(Keying::Fsk, 120000, 10800, fskOffset, symbolRate, 20, 3, deviation)};
    QVector<Shape> shapes = fsk;
    if (keyedOne)
        shapes.prepend(keyed);
    const BurstScanResult result = find(QStringLiteral("beside.cs16"), noiseWith(220000, shapes, 19));
    QCOMPARE(result.bursts.size(), shapes.size());
    for (int i = 0; i < shapes.size(); ++i) {
        const Shape &shape = shapes[i];
        const Burst &b = result.bursts[i];
        QVERIFY2(std::abs(b.start - shape.start) < 250 && std::abs(b.start + b.samples - shape.start - shape.length) < 250,
                 qPrintable(QStringLiteral("%1 +%2").arg(b.start).arg(b.samples)));
        QVERIFY2(std::abs(b.offsetHz - shape.offsetHz) < 2000, qPrintable(QString::number(b.offsetHz)));
        QCOMPARE(modulationName(b.modulation), keyingName(shape.keying));
    }
}

// Fast two-tone keying at 8 dB whose tones stand 54 kHz apart, each about as wide as the gap
// between them: the coarse pass misses some such bursts, or sees them with one tone starting
// late, and the fine pass finds the tones as two regions, yet they are one burst's. The seeds are
// noise in which the tones came apart.
void TestBurstsDetect::theTonesOfAWeakFskBurstAreOneBurst_data()
{
    QTest::addColumn<quint64>("seed");
    for (quint64 seed : {10, 13, 29, 30})
        QTest::addRow("seed %llu", static_cast<unsigned long long>(seed)) << seed;
}

void TestBurstsDetect::theTonesOfAWeakFskBurstAreOneBurst()
{
    QFETCH(quint64, seed);
    const Shape keyed = burst(Keying::Fsk, 40000, 5550, -176000, 27750, 8, seed, 27000);
    const BurstScanResult result = find(QStringLiteral("tones.cs16"), noiseWith(80000, {keyed}, 100 + seed));
    QVector<Burst> atTheBurst;  // a noise blip elsewhere is not this case's concern
    for (const Burst &b : result.bursts) {
        if (b.start < keyed.start + keyed.length && keyed.start < b.start + b.samples && b.highHz > -230000
            && b.lowHz < -122000)
            atTheBurst.append(b);
    }
    QCOMPARE(atTheBurst.size(), 1);
    const Burst &b = atTheBurst.first();
    QVERIFY(b.lowHz < -203000 && b.highHz > -149000);
    QVERIFY2(std::abs(b.start - keyed.start) < 500, qPrintable(QString::number(b.start)));
}

// Rows of on-off keying repeated after a reset of ten elements (pulse position keying's longest
// gap of six, and four more), longer than a short hold: one burst. Fifteen elements apart, two.
void TestBurstsDetect::rowsAfterAResetAreOneBurst()
{
    BurstSettings shortHold;
    shortHold.holdS = 0.001;
    const QVector<Shape> rows = {burst(Keying::Ook, 50000, 6000, 0, 5000, 20, 1),
                                 burst(Keying::Ook, 58000, 6000, 0, 5000, 20, 2)};
    BurstScanResult result = find(QStringLiteral("rows.cs16"), noiseWith(120000, rows, 13), shortHold);
    QCOMPARE(result.bursts.size(), 1);
    QVERIFY(std::abs(result.bursts[0].start - 50000) <= 200);
    QVERIFY(std::abs(result.bursts[0].start + result.bursts[0].samples - 64000) <= 200);

    const QVector<Shape> apart = {burst(Keying::Ook, 50000, 6000, 0, 5000, 20, 1),
                                  burst(Keying::Ook, 59000, 6000, 0, 5000, 20, 2)};
    result = find(QStringLiteral("rows.cs16"), noiseWith(120000, apart, 13), shortHold);
    QCOMPARE(result.bursts.size(), 2);
}

// A faint copy of a strong burst elsewhere in the band that starts with it and fades out before
// its end (a receiver's product, its end lost in the noise) is no burst; a burst as faint that
// starts on its own is kept.
void TestBurstsDetect::aSpurStartingWithAStrongBurstIsDropped()
{
    const QVector<Shape> spur = {burst(Keying::Ook, 50000, 30000, -100000, 4000, 40, 1),
                                 burst(Keying::Cw, 50000, 22000, 250000, 1000, 14, 2)};
    BurstScanResult result = find(QStringLiteral("spur.cs16"), noiseWith(150000, spur, 17));
    QCOMPARE(result.bursts.size(), 1);
    QVERIFY(std::abs(result.bursts[0].offsetHz + 100000) < 1000);

    const QVector<Shape> own = {burst(Keying::Ook, 50000, 30000, -100000, 4000, 40, 1),
                                burst(Keying::Cw, 56000, 22000, 250000, 1000, 14, 2)};
    result = find(QStringLiteral("spur.cs16"), noiseWith(150000, own, 17));
    QCOMPARE(result.bursts.size(), 2);
}

// A recording long enough to be scanned in two pieces, and read in many slices: bursts across
// the pieces' joint and across slice boundaries are found once each, with the edges one pass
// gives them.
void TestBurstsDetect::aBurstAcrossTheJointsIsFoundOnce_data()
{
    QTest::addColumn<qint64>("start");
    const qint64 total = 4 * 1000 * 1000;
    const qint64 frames = total / 256;
    QTest::newRow("the pieces' joint") << (frames / 2) * 256 - 5000;
    QTest::newRow("a slice boundary") << qint64(1 << 16) * 7 - 3001;
}

void TestBurstsDetect::aBurstAcrossTheJointsIsFoundOnce()
{
    QFETCH(qint64, start);
    const qint64 total = 4 * 1000 * 1000;
    const QVector<Shape> shapes = {burst(Keying::Fsk, start, 10000, 50000, 10000, 20, 4, 20000),
                                 burst(Keying::Ook, start + 2000, 6000, -200000, 2000, 20, 5)};
    const BurstScanResult result = find(QStringLiteral("long.cs16"), noiseWith(total, shapes, 9));
    QCOMPARE(result.bursts.size(), 2);
    for (int k = 0; k < 2; ++k) {
        const Burst &b = result.bursts[k];
        QVERIFY2(std::abs(b.start - shapes[k].start) <= 100, qPrintable(QString::number(b.start)));
        QVERIFY2(std::abs(b.start + b.samples - shapes[k].start - shapes[k].length) <= 500,
                 qPrintable(QString::number(b.samples)));
    }
}

void TestBurstsDetect::noiseAloneHoldsNoBurst()
{
    BurstScanResult result = find(QStringLiteral("noise.cs16"), noiseWith(1000000, {}, 11));
    QCOMPARE(result.status, BurstScanResult::Finished);
    QVERIFY(result.bursts.isEmpty());
    // Silence: every sample 0.
    result = find(QStringLiteral("silence.cs16"), QVector<Sample>(300000));
    QCOMPARE(result.status, BurstScanResult::Finished);
    QVERIFY(result.bursts.isEmpty());
    // An empty file.
    result = find(QStringLiteral("empty.cs16"), QVector<Sample>());
    QCOMPARE(result.status, BurstScanResult::Finished);
    QCOMPARE(result.samples, qint64(0));
    QVERIFY(result.bursts.isEmpty());
}

void TestBurstsDetect::aCarrierIsOneBurstAsLongAsTheRecording()
{
    const qint64 total = 1500000;
    const BurstScanResult result =
        find(QStringLiteral("carrier.cs16"), noiseWith(total, {burst(Keying::Cw, 0, total, 150000, 1000, 25, 1)}, 13));
    QCOMPARE(result.bursts.size(), 1);
    const Burst &b = result.bursts.first();
    QCOMPARE(b.start, qint64(0));
    QCOMPARE(b.samples, total);
    QVERIFY(b.cut);
    QCOMPARE(b.modulation, Modulation::Cw);
    QVERIFY(std::abs(b.offsetHz - 150000) < 200);
}

// Bursts running over the recording's first and last samples are listed with the part that is
// there, and flagged; one wholly inside between them is not.
void TestBurstsDetect::burstsCutByTheEndsAreFlagged()
{
    const qint64 total = 200000;
    const QVector<Shape> shapes = {burst(Keying::Fsk, -4000, 14000, 60000, 10000, 20, 1, 20000),
                                 burst(Keying::Ook, 90000, 10000, -60000, 4000, 20, 2),
                                 burst(Keying::Psk, total - 9000, 20000, 200000, 10000, 20, 3)};
    const BurstScanResult result = find(QStringLiteral("cut.cs16"), noiseWith(total, shapes, 15));
    QCOMPARE(result.bursts.size(), 3);
    QCOMPARE(result.bursts[0].start, qint64(0));
    QVERIFY(std::abs(result.bursts[0].samples - 10000) <= 100);
    QVERIFY(result.bursts[0].cut);
    QVERIFY(!result.bursts[1].cut);
    QVERIFY(std::abs(result.bursts[2].start - (total - 9000)) <= 100);
    QCOMPARE(result.bursts[2].start + result.bursts[2].samples, total);
    QVERIFY(result.bursts[2].cut);
}

// On-off keyed data cut by an end may show a gap of a few elements before the first pulse or after
// the last: the burst is still cut. Its bits differ by seed, so some start on and some off.
void TestBurstsDetect::onOffKeyingCutInAGapIsFlagged_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 4; ++seed) {
        QTest::addRow("start, seed %d", seed) << true << seed;
        QTest::addRow("end, seed %d", seed) << false << seed;
    }
}

void TestBurstsDetect::onOffKeyingCutInAGapIsFlagged()
{
    QFETCH(bool, atStart);
    QFETCH(int, seed);
    const qint64 total = 200000;
    const double symbolRate = 4000;  // 250 samples an element
    const qint64 start = atStart ? -3000 : total - 9000;
    const QVector<Shape> shapes = {burst(Keying::Ook, start, 12000, 50000, symbolRate, 20, quint64(seed)),
                                   burst(Keying::Ook, 100000, 12000, -50000, symbolRate, 20, quint64(seed) + 10)};
    const BurstScanResult result = find(QStringLiteral("ook-cut.cs16"), noiseWith(total, shapes, 20 + seed));
    QCOMPARE(result.bursts.size(), 2);
    const Burst &cut = atStart ? result.bursts[0] : result.bursts[1];
    const Burst &inside = atStart ? result.bursts[1] : result.bursts[0];
    QVERIFY(cut.cut);
    QVERIFY(!inside.cut);
}

// The same burst in every sample format: the same edges and centre, and levels in dBFS that
// follow each format's full scale.
void TestBurstsDetect::everyFormatFindsTheSameBurst_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<double>("scale");  // the components' steps per unit of the made samples
    QTest::newRow("cu8") << ResolutionU8 << 1.0;
    QTest::newRow("cs8") << ResolutionS8 << 1.0;
    QTest::newRow("cs16") << ResolutionS16 << 100.0;
    QTest::newRow("cf32") << ResolutionF32 << 0.001;
}

void TestBurstsDetect::everyFormatFindsTheSameBurst()
{
    QFETCH(int, resolution);
    QFETCH(double, scale);
    const Shape shape = burst(Keying::Ook, 40000, 20000, -80000, 2000, 25, 3);
    const Recording recording = write(QStringLiteral("format.raw"), noiseWith(150000, {shape}, 17), resolution, scale);
    const BurstScanResult result = findBursts(recording);
    QCOMPARE(result.bursts.size(), 1);
    const Burst &b = result.bursts.first();
    QVERIFY(std::abs(b.start - shape.start) <= 100);
    QVERIFY(std::abs(b.offsetHz - shape.offsetHz) <= 200);
    // The burst's amplitude in steps of the format, against its full scale: a complex tone at
    // full scale is 0 dBFS.
    const double amplitude = std::sqrt(noisePower * shape.referenceBandwidth() / rate * std::pow(10.0, shape.snrDb / 10)) * scale;
    const double expected = 20 * std::log10(amplitude / fullScaleOf(resolution));
    QVERIFY2(std::abs(b.peakDbfs - expected) <= 2.5, qPrintable(QStringLiteral("%1 %2").arg(b.peakDbfs).arg(expected)));
}

void TestBurstsDetect::progressIsReportedAndCancelStops()
{
    const Recording recording = write(QStringLiteral("progress.cs16"), noiseWith(2000000, {}, 19));
    qint64 last = -1, total = 0;
    bool ordered = true;
    JobProgress progress([&](qint64 done, qint64 whole) {
        ordered = ordered && done >= last;
        last = done;
        total = whole;
    });
    BurstScanResult result = findBursts(recording, BurstSettings(), &progress);
    QCOMPARE(result.status, BurstScanResult::Finished);
    QVERIFY(ordered);
    QVERIFY(total > 0);
    QCOMPARE(last, total);

    JobProgress cancelled;
    cancelled.cancel();
    result = findBursts(recording, BurstSettings(), &cancelled);
    QCOMPARE(result.status, BurstScanResult::Cancelled);
    QVERIFY(result.bursts.isEmpty());
}

void TestBurstsDetect::unreadableRecordingsFail()
{
    Recording missing;
    missing.path = dir.filePath(QStringLiteral("no-such.cs16"));
    missing.sampleRate = 1000000;
    BurstScanResult result = findBursts(missing);
    QCOMPARE(result.status, BurstScanResult::Failed);
    QCOMPARE(result.reason, QStringLiteral("no such file"));

    Recording folder = missing;
    folder.path = dir.path();
    result = findBursts(folder);
    QCOMPARE(result.status, BurstScanResult::Failed);
    QCOMPARE(result.reason, QStringLiteral("not a regular file"));
}

QTEST_GUILESS_MAIN(TestBurstsDetect)
#include "test_bursts_detect.moc"
