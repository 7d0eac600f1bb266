// Links: tarvix_analysis
// The timing estimator and the line-coding recogniser on hand-made lists of runs: each coding
// with jittered durations and a reset between repeats, and lists that fit no coding.
#include "editdistance.h"
#include "linecoding.h"
#include "packetrecording.h"

#include <QtTest>

#include <cmath>

namespace {

using Runs = std::vector<LevelRun>;

// Each edge a few samples early or late, as a slicer places it in noise.
struct Jitter
{
    PacketRecording::Random random{7};
    double samples = 3.0;
    qint64 operator()(double length) { return std::max<qint64>(1, std::llround(length + random.uniform(-samples, samples))); }
};

void append(Runs &runs, int level, qint64 samples)
{
    if (!runs.empty() && runs.back().level == level)
        runs.back().samples += samples;
    else
        runs.push_back(LevelRun{level, samples});
}

// Each repeat of the bits followed by a reset gap (40 symbols unless given), the last one left off.
double resetSymbols = 40;

template<typename Lay>
Runs repeated(const std::string &bits, int repeats, double symbol, Jitter &jitter, Lay lay)
{
    Runs runs;
    for (int r = 0; r < repeats; ++r) {
        if (r)
            append(runs, 0, jitter(resetSymbols * symbol));
        lay(runs, bits);
    }
    return runs;
}

// Each pulse `bias` samples short and each gap as much long, as a threshold above the middle of
// the edges slices them.
Runs nrz(const std::string &bits, int repeats, double symbol, Jitter &jitter, double bias = 0)
{
    return repeated(bits, repeats, symbol, jitter, [&](Runs &runs, const std::string &b) {
        size_t k = 0;
        while (k < b.size()) {
            size_t e = k;
            while (e < b.size() && b[e] == b[k])
                ++e;
            append(runs, b[k] == '1', jitter(double(e - k) * symbol + (b[k] == '1' ? -bias : bias)));
            k = e;
        }
    });
}

// A rise is 1; the silent halves at the ends merge into the silence around the burst.
Runs manchester(const std::string &bits, int repeats, double symbol, Jitter &jitter)
{
    std::string halves;
    for (char b : bits)
        halves += b == '1' ? "01" : "10";
    const size_t first = halves.find('1'), last = halves.rfind('1');
    const std::string trimmed = halves.substr(first, last - first + 1);
    return nrz(trimmed, repeats, symbol / 2, jitter);
}

// A slicer's threshold above the middle of the edges makes each pulse `bias` samples short and
// each gap as much long.
Runs pwm(const std::string &bits, int repeats, double shortWidth, double longWidth, double gap, double period, Jitter &jitter,
         double bias = 0)
{
    return repeated(bits, repeats, longWidth, jitter, [&](Runs &runs, const std::string &b) {
        for (size_t k = 0; k < b.size(); ++k) {
            const double width = b[k] == '1' ? shortWidth : longWidth;
            append(runs, 1, jitter(width - bias));
            if (k + 1 < b.size())
                append(runs, 0, jitter((gap > 0 ? gap : period - width) + bias));
        }
    });
}

// Pulses of one or two units (a short one is 1), each gap one or two units as `gaps` says, after a
// sync pulse of 8.5 units.
Runs pwmFreeGaps(const std::string &bits, const std::string &gaps, int repeats, double unit, Jitter &jitter)
{
    return repeated(bits, repeats, 2 * unit, jitter, [&](Runs &runs, const std::string &b) {
        append(runs, 1, jitter(8.5 * unit));
        append(runs, 0, jitter(2 * unit));
        for (size_t k = 0; k < b.size(); ++k) {
            append(runs, 1, jitter(b[k] == '1' ? unit : 2 * unit));
            if (k + 1 < b.size())
                append(runs, 0, jitter(gaps[k % gaps.size()] == '1' ? 2 * unit : unit));
        }
    });
}

Runs ppm(const std::string &bits, int repeats, double pulse, double shortGap, double longGap, Jitter &jitter)
{
    return repeated(bits, repeats, longGap, jitter, [&](Runs &runs, const std::string &b) {
        append(runs, 1, jitter(pulse));
        for (char bit : b) {
            append(runs, 0, jitter(bit == '1' ? longGap : shortGap));
            append(runs, 1, jitter(pulse));
        }
    });
}

// The first pulse and gap of each repeat (after a gap longer than `reset`) cut to `share` of
// themselves, as while a slicer's levels settle in noise.
Runs settling(Runs runs, qint64 reset, double share)
{
    int left = 2;
    for (LevelRun &run : runs) {
        if (run.level == 0 && run.samples > reset) {
            left = 2;
            continue;
        }
        if (left > 0) {
            run.samples = qint64(std::llround(share * double(run.samples)));
            --left;
        }
    }
    return runs;
}

// One short pulse past the fortieth broken in the middle by a dip of noise longer than a glitch.
Runs broken(const Runs &runs)
{
    Runs out;
    int pulses = 0;
    for (const LevelRun &run : runs) {
        if (run.level == 1 && ++pulses > 40 && run.samples < 80 && pulses < 1000) {
            const qint64 dip = 12, first = (run.samples - dip) / 2;
            out.push_back(LevelRun{1, first});
            out.push_back(LevelRun{0, dip});
            out.push_back(LevelRun{1, run.samples - first - dip});
            pulses = 1000;
        } else {
            out.push_back(run);
        }
    }
    return out;
}

// The first pulse of three symbols or more after the first pause (a gap longer than `pause`)
// broken by a dip of `dip` samples, too short to hold a symbol: one more pulse, the same bits.
Runs dippedInSecondRepeat(Runs runs, qint64 pause, qint64 minimum, qint64 dip)
{
    bool second = false;
    for (size_t k = 0; k < runs.size(); ++k) {
        second = second || (runs[k].level == 0 && runs[k].samples > pause);
        if (second && runs[k].level == 1 && runs[k].samples >= minimum) {
            const qint64 before = runs[k].samples / 3;
            const LevelRun tail{1, runs[k].samples - before - dip};
            runs[k].samples = before;
            runs.insert(runs.begin() + qint64(k) + 1, {LevelRun{0, dip}, tail});
            break;
        }
    }
    return runs;
}

const std::string packet = "1011001110001011110100101100011101";
const std::string zeros = "10000000011010000000001";

// Runs laid with resets of the given length in symbols.
template<typename Make>
Runs withReset(double symbols, Make make)
{
    resetSymbols = symbols;
    const Runs runs = make();
    resetSymbols = 40;
    return runs;
}

} // namespace

Q_DECLARE_METATYPE(Runs)
Q_DECLARE_METATYPE(LineCoding)

class TestDemodCoding : public QObject
{
    Q_OBJECT

private slots:
    void recognisesEachCoding_data();
    void recognisesEachCoding();
    void overridesAreUsedAsGiven();
    void runsOfNoCodingGiveNoRows();
    void editDistanceCountsInsertsDeletesAndChanges();
    void hexPadsTheLastDigit();
};

void TestDemodCoding::recognisesEachCoding_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<LineCoding>("coding");
    QTest::addColumn<double>("symbol");   // nrz, manchester
    QTest::addColumn<double>("shortWidth"); // pwm, ppm
    QTest::addColumn<double>("longWidth");
    QTest::addColumn<QStringList>("rows");

    const QString p = QString::fromStdString(packet);
    const QString nan;
    Jitter j;
    QTest::newRow("nrz, 3 repeats") << nrz(packet, 3, 50, j) << LineCoding::Nrz << 50.0 << 0.0 << 0.0 << QStringList{p, p, p};
    QTest::newRow("nrz, long runs") << nrz(zeros, 3, 20, j) << LineCoding::Nrz << 20.0 << 0.0 << 0.0 << QStringList{QString::fromStdString(zeros), QString::fromStdString(zeros), QString::fromStdString(zeros)};
    // Pauses between repeats just longer than every gap within them, as short as 8 elements.
    QTest::newRow("nrz, 8-symbol resets") << withReset(8, [&] { return nrz(packet, 4, 50, j); }) << LineCoding::Nrz << 50.0 << 0.0 << 0.0 << QStringList{p, p, p, p};
    // One repeat with a pulse broken by a dip of noise: two more runs, yet the same bits.
    QTest::newRow("nrz, 8-symbol resets, a dip in one repeat") << dippedInSecondRepeat(withReset(8, [&] { return nrz(packet, 3, 50, j); }), 300, 140, 12)
                                                               << LineCoding::Nrz << 50.0 << 0.0 << 0.0 << QStringList{p, p, p};
    QTest::newRow("nrz, long runs, 13-symbol resets") << withReset(13, [&] { return nrz(zeros, 2, 20, j); }) << LineCoding::Nrz << 20.0 << 0.0 << 0.0 << QStringList{QString::fromStdString(zeros), QString::fromStdString(zeros)};
    QTest::newRow("manchester, resets of 8 half symbols") << withReset(8, [&] { return manchester(packet, 4, 80, j); }) << LineCoding::Manchester << 80.0 << 0.0 << 0.0 << QStringList{p, p, p, p};
    // A run of ten zeros inside one row, no repeat: no reset.
    const std::string gapped = "1110010110000000000110100111";
    QTest::newRow("nrz, a long run of zeros in one row") << nrz(gapped, 1, 50, j) << LineCoding::Nrz << 50.0 << 0.0 << 0.0 << QStringList{QString::fromStdString(gapped)};
    // Short repeated rows: the halves and wholes make two pulse widths with mostly one gap.
    const QString m = QStringLiteral("10111000");
    QTest::newRow("manchester, short rows, 8-half pauses") << withReset(8, [&] { return manchester("10111000", 4, 80, j); })
                                                           << LineCoding::Manchester << 80.0 << 0.0 << 0.0 << QStringList{m, m, m, m};
    // Single gaps and a few longer pulses: pulse widths with one gap, yet only in scraps of bits.
    const std::string scraps = "10101010100111010111101011";
    QTest::newRow("nrz, single gaps, few long pulses") << nrz(scraps, 1, 50, j) << LineCoding::Nrz << 50.0 << 0.0 << 0.0 << QStringList{QString::fromStdString(scraps)};
    // A long alternating preamble, then a few long runs of either level: one pulse width and two
    // gaps, yet the longer runs cut the pulse positions into rows of a few bits on average.
    const std::string preambled = "10101010101010101010101010101010111100001000000010111100000001010110100001000001";
    QTest::newRow("nrz, long preamble, few long runs") << nrz(preambled, 1, 50, j) << LineCoding::Nrz << 50.0 << 0.0 << 0.0 << QStringList{QString::fromStdString(preambled)};
    // Rows of 8 nrz bits in single and double runs: also valid Manchester, of 4 or 5 bits a row,
    // too few for a row of data.
    QTest::newRow("nrz, 8-bit rows that read as 4-bit manchester") << nrz("10100101", 2, 60, j) << LineCoding::Nrz << 60.0 << 0.0 << 0.0
                                                                   << QStringList{QStringLiteral("10100101"), QStringLiteral("10100101")};
    QTest::newRow("nrz, 8-bit rows that read as 5-bit manchester") << nrz("10101011", 4, 60, j) << LineCoding::Nrz << 60.0 << 0.0 << 0.0
                                                                   << QStringList{QStringLiteral("10101011"), QStringLiteral("10101011"), QStringLiteral("10101011"), QStringLiteral("10101011")};
    QTest::newRow("manchester, 2 repeats") << manchester(packet, 2, 80, j) << LineCoding::Manchester << 80.0 << 0.0 << 0.0 << QStringList{p, p};
    QTest::newRow("pwm, fixed period") << pwm(packet, 2, 30, 90, 0, 120, j) << LineCoding::Pwm << 0.0 << 30.0 << 90.0 << QStringList{p, p};
    QTest::newRow("pwm, fixed gap, 1:1.5") << pwm(packet, 1, 200, 300, 100, 0, j) << LineCoding::Pwm << 0.0 << 200.0 << 300.0 << QStringList{p};
    // Repeats parted by pauses of 8 short widths (fewer than 3 long ones), pulses sliced short.
    QTest::newRow("pwm, fixed period, 8-element pauses, biased edges") << withReset(320.0 / 120, [&] { return pwm(packet, 4, 40, 120, 0, 160, j, 4); })
                                                  << LineCoding::Pwm << 0.0 << 40.0 << 120.0 << QStringList{p, p, p, p};
    // Gaps of either width, independent of the pulses: a pulse-width code all the same, not nrz.
    QTest::newRow("pwm, gaps of either width, sync pulse") << pwmFreeGaps(packet, "0110100111010001101001110100", 3, 30, j)
                                                           << LineCoding::Pwm << 0.0 << 30.0 << 60.0 << QStringList{p, p, p};
    QTest::newRow("pwm, pulses broken by dips") << broken(pwm(packet, 2, 40, 120, 0, 160, j)) << LineCoding::Pwm << 0.0 << 40.0 << 120.0 << QStringList{p, p};
    // As a slicer left a fast 2-fsk burst (22.8 samples a symbol): the single runs mostly sliced
    // short, so the shortest ones alone make a unit 6 % short, to which runs of 11 symbols fit
    // as 12 while those of 5 fit nothing.
    const Runs sliced = {{1, 27}, {0, 22}, {1, 22}, {0, 22}, {1, 28}, {0, 19}, {1, 22}, {0, 21}, {1, 26}, {0, 24}, {1, 21},
                         {0, 21}, {1, 117}, {0, 20}, {1, 21}, {0, 253}, {1, 24}, {0, 23}, {1, 46}, {0, 46}, {1, 21}, {0, 23},
                         {1, 22}, {0, 21}, {1, 25}, {0, 22}, {1, 26}, {0, 45}, {1, 114}, {0, 20}, {1, 48}, {0, 18}, {1, 23}};
    QTest::newRow("nrz, short runs sliced short, runs of 5 and 11") << sliced << LineCoding::Nrz << 22.8 << 0.0 << 0.0
                                                                    << QStringList{QStringLiteral("1010101010101111101000000000001011001010101001111101101")};
    QTest::newRow("ppm") << ppm(packet, 2, 25, 50, 100, j) << LineCoding::Ppm << 0.0 << 50.0 << 100.0 << QStringList{p, p};
    // A few runs that noise split or merged, fitting neither width nor far longer: two pulses
    // half as long, two short gaps 30 % longer (still read as short).
    Runs strays = ppm(packet, 4, 25, 50, 100, j);
    for (size_t k : {2, 160})
        strays[k].samples = 12;
    for (size_t k : {3, 149})
        strays[k].samples = 65;
    QTest::newRow("ppm, a few stray runs") << strays << LineCoding::Ppm << 0.0 << 50.0 << 100.0 << QStringList{p, p, p, p};
    // Longer pulses than gaps, pulses sliced short by a tenth of a symbol: a unit fitted without
    // the bias leans towards the pulses' by 1.8 %.
    const std::string longPulses = "1101110110011101111011101101110011101";
    QTest::newRow("nrz, long pulses sliced short") << nrz(longPulses, 2, 48, j, 5) << LineCoding::Nrz << 48.0 << 0.0 << 0.0
                                                   << QStringList{QString::fromStdString(longPulses), QString::fromStdString(longPulses)};
    // A tenth of the runs, the first two of each repeat, 0.7 of their length among edges a tenth
    // of a symbol astray: too many to pass for glitches below the shortest runs that recur.
    Jitter wide;
    wide.samples = 5;
    QTest::newRow("nrz, first runs of each repeat shortened") << settling(nrz(packet, 4, 50, wide), 1000, 0.7) << LineCoding::Nrz << 50.0 << 0.0 << 0.0
                                                              << QStringList{p, p, p, p};
}

void TestDemodCoding::recognisesEachCoding()
{
    QFETCH(Runs, runs);
    QFETCH(LineCoding, coding);
    QFETCH(double, symbol);
    QFETCH(double, shortWidth);
    QFETCH(double, longWidth);
    QFETCH(QStringList, rows);

    const LineDecoding decoding = decodeLines(runs);
    QCOMPARE(lineCodingName(decoding.coding), lineCodingName(coding));
    QStringList got;
    for (const std::string &row : decoding.rows)
        got << QString::fromStdString(row);
    // An on-off row ends at its last pulse: trailing zeros are silence.
    QStringList want;
    for (const QString &row : rows)
        want << (coding == LineCoding::Nrz ? row.left(row.lastIndexOf(QLatin1Char('1')) + 1) : row);
    QCOMPARE(got, want);
    if (symbol > 0)
        QVERIFY2(std::abs(decoding.symbol - symbol) < 0.01 * symbol, qPrintable(QString::number(decoding.symbol)));
    if (shortWidth > 0) {
        const QString widths = QStringLiteral("%1 / %2").arg(decoding.shortWidth).arg(decoding.longWidth);
        QVERIFY2(std::abs(decoding.shortWidth - shortWidth) < 0.03 * shortWidth, qPrintable(widths));
        QVERIFY2(std::abs(decoding.longWidth - longWidth) < 0.03 * longWidth, qPrintable(widths));
    }
}

void TestDemodCoding::overridesAreUsedAsGiven()
{
    Jitter j;
    const Runs runs = manchester(packet, 1, 80, j);
    // Read as nrz at the half symbol, the row is the half symbols themselves.
    const LineDecoding asNrz = decodeLines(runs, LineCoding::Nrz, 40.0);
    QCOMPARE(asNrz.coding, LineCoding::Nrz);
    QCOMPARE(asNrz.symbol, 40.0);
    QCOMPARE(asNrz.rows.size(), size_t(1));
    QCOMPARE(asNrz.rows.front().size(), 2 * packet.size() - 1);
    // A symbol given without a coding: the coding still recognised, the symbol kept.
    const LineDecoding given = decodeLines(runs, LineCoding::None, 81.0);
    QCOMPARE(given.coding, LineCoding::Manchester);
    QCOMPARE(given.symbol, 81.0);
    QCOMPARE(given.rows.front(), packet);
    // Pulse widths forced into two even where they would not form two widths by themselves.
    const LineDecoding forced = decodeLines(nrz(packet, 1, 50, j), LineCoding::Pwm);
    QCOMPARE(forced.coding, LineCoding::Pwm);
    QVERIFY(forced.shortWidth < forced.longWidth);
}

void TestDemodCoding::runsOfNoCodingGiveNoRows()
{
    PacketRecording::Random random(3);
    Runs noise;
    for (int k = 0; k < 300; ++k)
        noise.push_back(LevelRun{k % 2 ? 0 : 1, 1 + qint64(std::floor(-30.0 * std::log(1e-9 + random.uniform())))});
    const Runs cases[] = {
        Runs(),
        Runs{LevelRun{1, 5000}},                   // a carrier
        Runs{LevelRun{1, 1}, LevelRun{0, 1}},       // two samples
        Runs{LevelRun{1, 40}, LevelRun{0, 4000}, LevelRun{1, 40}},  // two pulses a reset apart
        noise,
    };
    for (const Runs &runs : cases) {
        const LineDecoding decoding = decodeLines(runs);
        QCOMPARE(lineCodingName(decoding.coding), QString());
        QVERIFY(decoding.rows.empty());
    }
}

void TestDemodCoding::editDistanceCountsInsertsDeletesAndChanges()
{
    QCOMPARE(editDistance("kitten", "sitting"), 3);
    QCOMPARE(editDistance("", "101"), 3);
    QCOMPARE(editDistance("1011", "1011"), 0);
    QCOMPARE(editDistance("10110", "1010"), 1);
    QCOMPARE(editDistance("0101", "1010"), 2);
}

void TestDemodCoding::hexPadsTheLastDigit()
{
    QCOMPARE(bitsToHex("10100101"), std::string("a5"));
    QCOMPARE(bitsToHex("1111011"), std::string("f6"));
    QCOMPARE(bitsToHex(""), std::string());
}

QTEST_GUILESS_MAIN(TestDemodCoding)
#include "test_demod_coding.moc"
