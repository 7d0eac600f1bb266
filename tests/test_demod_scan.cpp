// Links: tarvix_analysis
// Every burst of a recording demodulated on every core: the same results, in the same order, as
// reading and demodulating the scan's bursts one after the other; a cancel and an unreadable
// recording reported as such.
#include "blockfile.h"
#include "burstbaseband.h"
#include "burstdemodulator.h"
#include "demodulatedspan.h"
#include "scandemodulation.h"
#include "testbursts.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Writes one recording of random bursts for every test, then checks that findAndDemodulateBursts
// agrees with findBursts on the bursts and, burst by burst, gives results bit for bit equal to
// oneByOne's separate read, baseband and demodulate of each burst. The float fields are compared
// by their bytes through sameNumber, and the level runs and bit spans field by field. A cancel is
// tried both before the job starts and once progress passes four fifths. A missing file and a
// folder must both fail with a reason, and a lone weak FSK burst, trimmed at either end, must
// still decode like its true span.
constexpr double sampleRate = 1e6;
constexpr double noisePower = 16.0;
// Two slices of 2^20 samples make 2^21 samples, and the file holds 4 * slice bytes, so each sample
// is written as two bytes.
constexpr qint64 slice = qint64(1) << 20;
constexpr qint64 spacing = 40000;

// Two slices of bursts of every class, 1 to 25 ms long, at 8 to 30 dB anywhere in the band.
Recording manyBursts(const QString &path)
{
    Recording rec;
    rec.path = path;
    rec.resolution = ResolutionU8;
    rec.sampleRate = qint64(sampleRate);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return rec;
    TestBursts::Random random(7);
    // The random generator and this seed carry over from the first slice to the second, while each
    // slice's noise takes its own seed (500, then 501).
    std::uint64_t seed = 0;
    for (int s = 0; s < 2; ++s) {
        QVector<TestBursts::Sample> samples = TestBursts::noise(slice, noisePower, 500 + std::uint64_t(s));
        TestBursts::addRandomBursts(samples, random, spacing, int(spacing / 4), 24000, 8, sampleRate, noisePower, seed);
        file.write(TestBursts::toCu8(samples));
    }
    // The count is set only after both slices are written; if the file will not open, the
    // recording comes back without it and initTestCase's size check fails.
    rec.sampleCount = 2 * slice;
    return rec;
}

// The plain way: each burst's span read, moved to baseband and demodulated in turn, from the
// element the scan measured, its places counted from the burst's start.
Demodulation oneByOne(const Recording &rec, const Burst &burst, const DemodSettings &settings)
{
    QFile file(rec.path);
    file.open(QIODevice::ReadOnly);
    const DemodulatedSpan span = demodulatedSpan(burst, rec.sampleRate, rec.sampleCount);
    std::vector<Complex32f> samples(size_t(span.samples));
    readSampleRun(file, rec, span.start, span.samples, samples.data());
    toBaseband(samples, burst.offsetHz, burst.bandwidthHz, sampleRate);
    Demodulation d = demodulate(samples.data(), span.samples, sampleRate, burst.modulation, settings,
                                burst.elementUs * sampleRate / 1e6);
    // The span can start before the burst to leave a margin, so the shift moves places to count
    // from the burst's start, as the scan's results do.
    shiftPlaces(d, span.start - burst.start);
    return d;
}

bool sameNumber(double a, double b)
{
    // Byte equality demands identical results, not close ones: 0.0 and -0.0 differ, while two NaNs
    // with the same bits match.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameRuns(const std::vector<LevelRun> &a, const std::vector<LevelRun> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].level != b[k].level || a[k].samples != b[k].samples)
            return false;
    return true;
}

bool sameSpans(const std::vector<std::vector<BitSpan>> &a, const std::vector<std::vector<BitSpan>> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (size_t k = 0; k < a[r].size(); ++k)
            if (a[r][k].start != b[r][k].start || a[r][k].samples != b[r][k].samples)
                return false;
    }
    return true;
}

// Cancels the job once the demodulation reports (past the scan's four fifths), so that only the
// demodulation hears of it.
class CancelAfterScan : public JobProgress
{
public:
    CancelAfterScan()
        : JobProgress([this](qint64 done, qint64 total) {
              // Integer form of done/total > 0.8 with no division: with a total of 100, the cancel
              // comes at done = 81.
              if (5 * done > 4 * total)
                  cancel();
          })
    {
    }
};

} // namespace

class TestDemodScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesOneByOne_data();
    void matchesOneByOne();
    void cancelStopsIt();
    void unreadableRecordingFails();
    void aWeakFskBurstCutByTheScanIsReadWhole();

private:
    QTemporaryDir dir;
    Recording rec;
};

void TestDemodScan::initTestCase()
{
    QVERIFY(dir.isValid());
    rec = manyBursts(dir.filePath(QStringLiteral("many.cu8")));
    // Checks that both slices were fully written: 2 * slice samples at two bytes each.
    QCOMPARE(QFileInfo(rec.path).size(), 4 * slice);
}

void TestDemodScan::matchesOneByOne_data()
{
    QTest::addColumn<bool>("rowsOnly");
    QTest::addColumn<int>("modulation");
    QTest::newRow("as measured") << false << int(Modulation::Unknown);
    QTest::newRow("as measured, rows only") << true << int(Modulation::Unknown);
    QTest::newRow("all as fsk") << false << int(Modulation::Fsk);
}

void TestDemodScan::matchesOneByOne()
{
    QFETCH(bool, rowsOnly);
    QFETCH(int, modulation);
    DemodSettings settings;
    settings.modulation = Modulation(modulation);
    // With rowsOnly set, the scan keeps only rows and numbers; the levels and bit spans stay
    // empty, as checked below.
    const ScanDemodulation found = findAndDemodulateBursts(rec, BurstSettings(), settings, rowsOnly);
    QCOMPARE(found.scan.status, BurstScanResult::Finished);
    const BurstScanResult plain = findBursts(rec, BurstSettings());
    QCOMPARE(found.scan.bursts.size(), plain.bursts.size());
    // At least 40 bursts, so that the order and the per-burst comparison cover many cases.
    QVERIFY2(found.scan.bursts.size() >= 40, qPrintable(QString::number(found.scan.bursts.size())));
    QCOMPARE(found.results.size(), found.scan.bursts.size());
    int decoded = 0;
    for (int i = 0; i < found.results.size(); ++i) {
        const Burst &b = found.scan.bursts[i];
        QCOMPARE(b.start, plain.bursts[i].start);
        QCOMPARE(b.samples, plain.bursts[i].samples);
        const Demodulation expected = oneByOne(rec, b, settings);
        const Demodulation &d = found.results[i];
        decoded += d.decoded();
        QCOMPARE(d.modulation, expected.modulation);
        QCOMPARE(d.coding, expected.coding);
        QVERIFY(sameNumber(d.symbolRate, expected.symbolRate));
        QVERIFY(sameNumber(d.shortUs, expected.shortUs));
        QVERIFY(sameNumber(d.longUs, expected.longUs));
        QVERIFY(sameNumber(d.deviationHz, expected.deviationHz));
        // Rows must match exactly, as strings of bits per row.
        QVERIFY(d.rows == expected.rows);
        QVERIFY(sameNumber(d.lowLevel, expected.lowLevel));
        QVERIFY(sameNumber(d.highLevel, expected.highLevel));
        if (rowsOnly) {
            QVERIFY(d.levels.empty() && d.bitSpans.empty());
        } else {
            QCOMPARE(d.levelsStart, expected.levelsStart);
            QVERIFY(sameRuns(d.levels, expected.levels));
            QVERIFY(sameSpans(d.bitSpans, expected.bitSpans));
        }
    }
    // Enough decode that the comparison means something.
    QVERIFY2(decoded >= found.results.size() / 4, qPrintable(QString::number(decoded)));
}

void TestDemodScan::cancelStopsIt()
{
    JobProgress before;
    // Already cancelled before the call: the scan must stop with neither bursts nor results.
    before.cancel();
    ScanDemodulation found = findAndDemodulateBursts(rec, BurstSettings(), DemodSettings(), true, &before);
    QCOMPARE(found.scan.status, BurstScanResult::Cancelled);
    QVERIFY(found.scan.bursts.isEmpty() && found.results.isEmpty());

    CancelAfterScan during;
    found = findAndDemodulateBursts(rec, BurstSettings(), DemodSettings(), true, &during);
    QCOMPARE(found.scan.status, BurstScanResult::Cancelled);
    // A cancel leaves the reason empty; only a failure carries one, as the next test shows.
    QVERIFY(found.scan.reason.isEmpty());
    QVERIFY(found.scan.bursts.isEmpty() && found.results.isEmpty());
}

void TestDemodScan::unreadableRecordingFails()
{
    Recording gone = rec;
    gone.path = dir.filePath(QStringLiteral("gone.cu8"));
    const ScanDemodulation found = findAndDemodulateBursts(gone, BurstSettings(), DemodSettings(), true);
    QCOMPARE(found.scan.status, BurstScanResult::Failed);
    // The missing file must be reported with exactly this reason text.
    QCOMPARE(found.scan.reason, QStringLiteral("no such file"));

    BurstDemodulator demodulator(rec, DemodSettings());
    Recording folder = rec;
    folder.path = dir.path();
    BurstDemodulator ofFolder(folder, DemodSettings());
    QString reason;
    // A folder path must not open as a recording, and it must say why.
    QVERIFY(!ofFolder.open(&reason));
    QVERIFY(!reason.isEmpty());
    // The same reason variable is reused; the real recording must still open.
    QVERIFY(demodulator.open(&reason));
}

// The scan may place a weak frequency-keyed burst's edges a few symbols inside its carrier: the
// burst is read with a margin around them, and decodes to the same row as its true span.
void TestDemodScan::aWeakFskBurstCutByTheScanIsReadWhole()
{
    Recording one = rec;
    one.path = dir.filePath(QStringLiteral("one.cu8"));
    one.sampleCount = 40000;
    TestBursts::Shape shape;
    shape.keying = TestBursts::Keying::Fsk;
    shape.start = 15000;
    shape.length = 6000;
    shape.offsetHz = 50000;
    shape.symbolRate = 10000;
    shape.deviationHz = 20000;
    shape.snrDb = 14;
    shape.seed = 3;
    QVector<TestBursts::Sample> samples = TestBursts::noise(one.sampleCount, noisePower, 9);
    TestBursts::addBurst(samples, shape, sampleRate, noisePower);
    QFile file(one.path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TestBursts::toCu8(samples));
    file.close();

    Burst whole;
    whole.start = shape.start;
    whole.samples = shape.length;
    whole.offsetHz = shape.offsetHz;
    // Twice symbol rate plus deviation: 2 * (10000 + 20000) = 60000 Hz.
    whole.bandwidthHz = 2 * (shape.symbolRate + shape.deviationHz);
    whole.modulation = Modulation::Fsk;
    // 1e6 / 10000 = 100 µs, so 100 samples a symbol at 1 MHz.
    whole.elementUs = 1e6 / shape.symbolRate;
    BurstDemodulator demodulator(one, DemodSettings());
    QVERIFY(demodulator.open(nullptr));
    const Demodulation truth = demodulator.demodulate(whole);
    QCOMPARE(truth.coding, LineCoding::Nrz);
    QCOMPARE(truth.rows.size(), size_t(1));
    // 6000 samples at 100 samples a symbol give 60 symbols, read as one NRZ row.
    QCOMPARE(truth.rows.front().size(), size_t(60));
    // Three symbols off either end, as the scan's edges may be.
    for (const qint64 cut : {qint64(300), qint64(-300)}) {
        Burst measured = whole;
        // A positive cut moves the start 300 samples in; a negative one keeps the start and drops
        // 300 samples from the end. Both shorten the burst by 300.
        measured.start += std::max<qint64>(cut, 0);
        measured.samples -= std::abs(cut);
        const Demodulation d = demodulator.demodulate(measured);
        QVERIFY2(d.rows == truth.rows, qPrintable(QString::fromStdString(d.rows.empty() ? std::string() : d.rows.front())));
        // Its levels counted from the burst's start as given: where the cut start, before it.
        const qint64 first = measured.start + d.levelsStart, trueFirst = whole.start + truth.levelsStart;
        // The first level must land within 3 samples of where the whole burst places it, a small
        // part of the 100-sample symbol.
        QVERIFY2(std::abs(first - trueFirst) <= 3, qPrintable(QStringLiteral("%1 for %2").arg(first).arg(trueFirst)));
    }
}

QTEST_GUILESS_MAIN(TestDemodScan)
#include "test_demod_scan.moc"
