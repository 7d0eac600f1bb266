// The normalised preamble score against the direct sum, the candidate rule on hand-made blocks
// (dense bursts, exact and shifted copies, near-silence, the grouping gap), and the search
// through a whole recording: chunk boundaries, formats, cancellation, files that are not there.
#include "blockfile.h"
#include "blocksearch.h"
#include "preamblegrouper.h"
#include "preamblescorer.h"
#include "recordingsearch.h"
#include "test_dsp_reference.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <complex>
#include <random>

namespace {

using cd = std::complex<double>;

// Reads sample k as a complex double, or 0 when k falls outside the block, so windows that hang
// off either end act as if the block were padded with zeros. For example, with a block of 100
// samples, k = -3 and k = 100 both give 0.
inline cd at(const SampleBlock &x, qint64 k)
{
    return k >= 0 && k < x.size() ? cd(x[int(k)].re, x[int(k)].im) : cd(0, 0);
}

// ρ(p) straight from its definition, in double: the correlation of the window and the
// preamble, both less their means, over the product of their norms.
double pearson(const std::vector<cd> &x, const std::vector<cd> &q)
{
    cd mx = 0, mq = 0;
    for (size_t j = 0; j < q.size(); ++j) {
        mx += x[j];
        mq += q[j];
    }
    // Both means are taken over q.size() samples, so x must be at least as long as q.
    mx /= double(q.size());
    mq /= double(q.size());
    cd sum = 0;
    double xx = 0, qq = 0;
    for (size_t j = 0; j < q.size(); ++j) {
        sum += (x[j] - mx) * std::conj(q[j] - mq);
        xx += std::norm(x[j] - mx);
        qq += std::norm(q[j] - mq);
    }
    // A window or preamble with no energy about its mean (all zeros, or one constant value) gives
    // 0 instead of a division by zero. Otherwise the result lies in [0, 1], and the magnitude
    // ignores any complex gain or phase turn of the window.
    return xx > 1e-9 && qq > 0 ? std::abs(sum) / std::sqrt(xx * qq) : 0.0;
}

// Builds the q.size()-sample window starting at p, zero-padded through at(), so p may be negative
// or near the end.
double directScore(const SampleBlock &x, const SampleBlock &q, qint64 p)
{
    std::vector<cd> window, preamble;
    for (int j = 0; j < q.size(); ++j) {
        window.push_back(at(x, p + j));
        preamble.push_back(cd(q[j].re, q[j].im));
    }
    return pearson(window, preamble);
}

// The same score of the phase steps x[k + D]·conj(x[k]) against those of the preamble.
double directDifferentialScore(const SampleBlock &x, const SampleBlock &q, qint64 p, int lag)
{
    std::vector<cd> window, preamble;
    // Gives q.size() - lag steps. For lag 1 and a 7-sample preamble, that is 6 products on each
    // side.
    for (int j = 0; j + lag < q.size(); ++j) {
        window.push_back(at(x, p + j + lag) * std::conj(at(x, p + j)));
        preamble.push_back(cd(q[j + lag].re, q[j + lag].im) * std::conj(cd(q[j].re, q[j].im)));
    }
    return pearson(window, preamble);
}

// Returns a copy with both components multiplied by gain.
SampleBlock scaled(const SampleBlock &x, float gain)
{
    SampleBlock out(x);
    for (Complex32f &s : out)
        s = Complex32f{gain * s.re, gain * s.im};
    return out;
}

// Adds piece into block starting at p and skips samples that land outside, so copies may begin
// before 0 or run past the end. A nonzero cyclesPerSample turns sample j by 2π·cycles·j. At 0.005,
// the turn reaches one full cycle after 200 samples.
void addAt(SampleBlock &block, const SampleBlock &piece, qint64 p, float gain = 1.0f, double cyclesPerSample = 0)
{
    for (int j = 0; j < piece.size(); ++j) {
        const qint64 k = p + j;
        if (k < 0 || k >= block.size())
            continue;
        const cd s = cd(piece[j].re, piece[j].im) * double(gain) * std::polar(1.0, 2 * ref::pi * cyclesPerSample * j);
        block[int(k)].re += float(s.real());
        block[int(k)].im += float(s.imag());
    }
}

// An on-off keyed packet: chips of `chip` samples, on at `amplitude` with a random carrier
// phase per packet, off at 0.
SampleBlock ookPacket(const QVector<int> &bits, int chip, double amplitude, double phase)
{
    // The packet is bits.size()·chip samples long, with every sample of a chip equal.
    SampleBlock out(bits.size() * chip);
    for (int b = 0; b < bits.size(); ++b)
        for (int k = 0; k < chip; ++k)
            out[b * chip + k] = bits[b] ? Complex32f{float(amplitude * std::cos(phase)), float(amplitude * std::sin(phase))}
                                        : Complex32f{0.0f, 0.0f};
    return out;
}

QVector<int> randomBits(int n, unsigned seed)
{
    // A fixed seed gives the same bits on every run, and each bit is the low bit of one draw.
    std::mt19937 gen(seed);
    QVector<int> bits;
    for (int k = 0; k < n; ++k)
        bits.append(int(gen() & 1));
    return bits;
}

QByteArray toInt16(const SampleBlock &x)
{
    // Four bytes per sample: the rounded real part, then the rounded imaginary part, each as
    // little-endian int16.
    QByteArray bytes(x.size() * 4, '\0');
    for (int k = 0; k < x.size(); ++k) {
        qToLittleEndian<qint16>(qint16(std::lround(x[k].re)), bytes.data() + 4 * k);
        qToLittleEndian<qint16>(qint16(std::lround(x[k].im)), bytes.data() + 4 * k + 2);
    }
    return bytes;
}

QByteArray toFloat32(const SampleBlock &x)
{
    // The raw bytes of the block, eight per sample, in the host's float layout.
    return QByteArray(reinterpret_cast<const char *>(x.constData()), x.size() * int(sizeof(Complex32f)));
}

QByteArray toInt8(const SampleBlock &x)
{
    QByteArray bytes(x.size() * 2, '\0');
    for (int k = 0; k < x.size(); ++k) {
        // Two bytes per sample, rounded and clamped to [-128, 127].
        bytes[2 * k] = char(qBound(-128L, std::lround(x[k].re), 127L));
        bytes[2 * k + 1] = char(qBound(-128L, std::lround(x[k].im), 127L));
    }
    return bytes;
}

// The samples as a file of this resolution holds them.
SampleBlock stored(const SampleBlock &x, int resolution)
{
    // Mirrors what toInt8 and toInt16 write: rounding, then clamping to the integer range. This
    // lets a block search see the values the recording search reads back. Resolution 32 keeps the
    // floats unchanged.
    SampleBlock out(x);
    if (resolution == 32)
        return out;
    const long limit = resolution == 8 ? 127 : 32767;
    for (Complex32f &s : out)
        s = Complex32f{float(qBound(-limit - 1, std::lround(s.re), limit)), float(qBound(-limit - 1, std::lround(s.im), limit))};
    return out;
}

}  // namespace

// Lets SampleBlock serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(SampleBlock)

class TestPreambleScore : public QObject
{
    Q_OBJECT

private slots:
    void scoreMatchesTheDirectSum_data();
    void scoreMatchesTheDirectSum();
    void denseBurstsFoundWhereFiveTimesTheMeanFails();
    void exactCopyScoresOne();
    void shiftedCopyNeedsTheTolerance_data();
    void shiftedCopyNeedsTheTolerance();
    void nearSilenceDoesNotScore();
    void groupGap_data();
    void groupGap();
    void copyBeganBeforeTheBlock();
    void recordingMatchesTheBlockSearch_data();
    void recordingMatchesTheBlockSearch();
    void copyAcrossAChunkBoundaryFoundOnce();
    void cancellation();
    void unreadableRecordings();
    void nonFiniteAndHugeValuesNeverScore_data();
    void nonFiniteAndHugeValuesNeverScore();
    void preamblesWithNothingToMatchAreRefused_data();
    void preamblesWithNothingToMatchAreRefused();
    void recordingShrinkingMidwayKeepsWhatWasFound();

private:
    // Holds the recordings the tests write. QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir dir;
};

void TestPreambleScore::scoreMatchesTheDirectSum_data()
{
    QTest::addColumn<int>("blockLength");
    QTest::addColumn<int>("preambleLength");
    QTest::addColumn<int>("method");
    // Each method runs four sizes. The last row has a preamble longer than the block, so every
    // window lies partly outside it.
    for (int method : {int(ToleranceMethod::Off), int(ToleranceMethod::Differential)}) {
        const char *name = method == 0 ? "off" : "differential";
        QTest::addRow("%s, 3-sample preamble", name) << 777 << 3 << method;
        QTest::addRow("%s, odd sizes", name) << 5003 << 7 << method;
        QTest::addRow("%s, several segments", name) << 23001 << 333 << method;
        QTest::addRow("%s, preamble longer than block", name) << 100 << 1023 << method;
    }
}

void TestPreambleScore::scoreMatchesTheDirectSum()
{
    QFETCH(int, blockLength);
    QFETCH(int, preambleLength);
    QFETCH(int, method);
    const SampleBlock q = ref::noise(preambleLength, 11, 300.0);
    SampleBlock x = ref::noise(blockLength, 12, 100.0);
    addAt(x, q, blockLength / 3);
    PreambleScorer scorer(q, ToleranceMethod(method));
    // The first position whose window still touches sample 0. For a 3-sample preamble it is -2.
    const qint64 first = -(preambleLength - 1);
    // Covers every position whose window overlaps the block, plus 5 more. For 777 and 3, that is
    // 784 positions, from -2 to 781.
    const qint64 count = blockLength + preambleLength - 1 + 5;  // and a few positions past the end
    QVector<float> rho(static_cast<int>(count));
    QVector<float> power(static_cast<int>(count));
    // Fills one score and one mean power per position, indexed from first.
    scorer.score(x.constData(), x.size(), first, count, rho.data(), power.data());

    // With a single sample there is no phase step, so the test expects the plain score even when
    // the differential method is asked for.
    const bool differential = ToleranceMethod(method) == ToleranceMethod::Differential && preambleLength > 1;
    std::mt19937 pick(3);
    for (int i = 0; i < 400; ++i) {
        // Draws 0 and 1 give n = 0 and 1, and draws 2 and 3 give count - 2 and count - 1. This
        // checks both ends; the other 396 draws are random positions.
        const qint64 n = i < 4 ? (i < 2 ? i : count - 4 + i) : qint64(pick() % count);  // the ends and then anywhere
        const qint64 p = first + n;
        const double expected = differential ? directDifferentialScore(x, q, p, scorer.stepLag()) : directScore(x, q, p);
        // 2e-4 allows for float arithmetic in the scorer against the double reference.
        QVERIFY2(std::abs(rho[int(n)] - expected) < 2e-4, qPrintable(QStringLiteral("p %1: %2, expected %3").arg(p).arg(rho[int(n)]).arg(expected)));
        double energy = 0;
        for (int j = 0; j < preambleLength; ++j)
            energy += std::norm(at(x, p + j));
        // The power is the mean energy per sample of the zero-padded window. The bound is relative
        // (1e-4) plus an absolute 1e-3 for near-empty windows.
        QVERIFY(std::abs(power[int(n)] - energy / preambleLength) <= 1e-4 * (energy / preambleLength) + 1e-3);
    }
}

void TestPreambleScore::denseBurstsFoundWhereFiveTimesTheMeanFails()
{
    // Bursts keyed like the preamble fill most of the block, so the correlation is large
    // nearly everywhere; the preamble's own position stands out only once normalised.
    const int chip = 16;
    // 16 bits of 16 samples each: a 256-sample preamble at amplitude 1000.
    const SampleBlock preamble = ookPacket(randomBits(16, 1), chip, 1000.0, 0.0);
    SampleBlock block = ref::noise(60000, 2, 30.0);
    std::mt19937 gen(5);
    // Each burst is 180·16 = 2880 samples long, starts every 3300 samples from 500, and gets its
    // own bits, amplitude and carrier phase.
    for (int start = 500; start + 3000 < block.size(); start += 3300) {
        const double phase = (gen() % 1000) * 2 * ref::pi / 1000;
        addAt(block, ookPacket(randomBits(180, gen()), chip, 800.0 + gen() % 400, phase), start);
    }
    const int p = 30200;  // inside a gap
    // Replaces the samples from 100 before to 100 past the 256-sample preamble with fresh noise.
    // Whatever bursts were added there no longer overlap it.
    for (int k = p - 100; k < p + 356; ++k)
        block[k] = ref::noise(1, 900 + k, 30.0)[0];
    addAt(block, scaled(preamble, 0.9f), p);

    const BlockSearchResult result = searchBlock(block, preamble, PreambleSearchSettings{});
    QVERIFY(result.positions.contains(p));
    // Scores are indexed by sample position, with one per sample of the block, as the next check
    // requires.
    QVERIFY(result.scores[p] > 0.99f);
    QCOMPARE(result.scores.size(), block.size());
}

void TestPreambleScore::exactCopyScoresOne()
{
    // A scaled, phase-turned copy without noise around it scores 1 at its start and only there.
    const SampleBlock q = ref::noise(200, 21, 500.0);
    SampleBlock block(9000);
    SampleBlock copy(q.size());
    for (int j = 0; j < q.size(); ++j) {
        // Gain 0.3 and a 1.1-radian turn. The normalised magnitude ignores both, so the copy
        // should still score 1.
        const cd s = cd(q[j].re, q[j].im) * std::polar(0.3, 1.1);
        copy[j] = Complex32f{float(s.real()), float(s.imag())};
    }
    addAt(block, copy, 4321);
    // Noise of scale 0.5 against a copy scaled by 0.3 from 500 keeps the score just short of
    // exactly 1.
    addAt(block, ref::noise(9000, 22, 0.5), 0);
    for (const bool tolerance : {false, true}) {
        const BlockSearchResult result = searchBlock(block, q, PreambleSearchSettings{0.6f, tolerance});
        QCOMPARE(result.positions, QVector<int>{4321});
        QVERIFY(result.scores[4321] > 0.999f);
        // A white-noise preamble barely correlates with itself shifted by one sample, so the
        // neighbours fall far below the start.
        QVERIFY(result.scores[4320] < 0.3f && result.scores[4322] < 0.3f);
    }
}

void TestPreambleScore::shiftedCopyNeedsTheTolerance_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("shift");  // cycles per sample
    QTest::newRow("256, +0.5 %") << 256 << 0.005;
    QTest::newRow("256, -0.3 %") << 256 << -0.003;
    QTest::newRow("1024, +0.5 %") << 1024 << 0.005;
    QTest::newRow("1024, -0.5 %") << 1024 << -0.005;
}

void TestPreambleScore::shiftedCopyNeedsTheTolerance()
{
    QFETCH(int, length);
    QFETCH(double, shift);
    // A 2-FSK preamble of 8 samples a symbol: the deviation is far larger than the shift.
    SampleBlock q(length);
    const QVector<int> bits = randomBits(length / 8, 31);
    double phase = 0;
    for (int k = 0; k < length; ++k) {
        // ±0.06 cycles per sample per 8-sample symbol. A shift of 0.005 drifts 1.28 cycles over
        // 256 samples and 5.12 over 1024, enough to break the plain score but small beside the
        // deviation.
        phase += 2 * ref::pi * (bits[k / 8] ? 0.06 : -0.06);
        q[k] = Complex32f{float(1000 * std::cos(phase)), float(1000 * std::sin(phase))};
    }
    // Noise scale 100 against amplitude 1000: a tenth, hence 20 dB.
    SampleBlock block = ref::noise(40000, 32, 100.0);  // 20 dB below the copy
    addAt(block, q, 12345, 1.0f, shift);

    const BlockSearchResult off = searchBlock(block, q, PreambleSearchSettings{0.6f, false});
    QVERIFY(!off.positions.contains(12345));
    // The plain score must stay below the 0.6 passed as the first setting.
    QVERIFY(off.scores[12345] < 0.6f);
    const BlockSearchResult on = searchBlock(block, q, PreambleSearchSettings{0.6f, true});
    QCOMPARE(on.positions, QVector<int>{12345});
    QVERIFY2(on.scores[12345] > 0.8f, qPrintable(QString::number(on.scores[12345])));
}

void TestPreambleScore::nearSilenceDoesNotScore()
{
    // An 8-sample preamble matches quantisation noise by chance every few hundred positions.
    // A recording that is silent at ±1 apart from one copy at ±1000 has that copy alone.
    const SampleBlock q = ref::noise(8, 41, 1000.0);
    SampleBlock block(50000);
    std::mt19937 gen(43);
    for (Complex32f &s : block)
        s = Complex32f{float(int(gen() % 3) - 1), float(int(gen() % 3) - 1)};
    addAt(block, q, 10000);

    const BlockSearchResult result = searchBlock(block, q, PreambleSearchSettings{0.6f, false});
    // Counts chance scores in a stretch far from the copy. The check shows the silence does match
    // at 0.6, so the single result below depends on more than the score.
    int chance = 0;
    for (int k = 20000; k < 40000; ++k)
        chance += result.scores[k] >= 0.6f;
    QVERIFY2(chance > 10, qPrintable(QStringLiteral("only %1 chance scores: the case shows nothing").arg(chance)));
    QCOMPARE(result.positions, QVector<int>{10000});
}

void TestPreambleScore::groupGap_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<QVector<int>>("expected");
    // The second copy is the stronger one; copies closer than the gap merge into it.
    QTest::newRow("1000 apart") << 1000 << QVector<int>{6000};
    QTest::newRow("1001 apart") << 1001 << QVector<int>{5000, 6001};
}

void TestPreambleScore::groupGap()
{
    QFETCH(int, distance);
    QFETCH(QVector<int>, expected);
    // White preambles score near 1 at their start only, so each copy is a single candidate.
    const SampleBlock q = ref::noise(64, 51, 1000.0);
    SampleBlock block = ref::noise(12000, 52, 50.0);
    addAt(block, q, 5000, 0.5f);
    addAt(block, q, 5000 + distance, 1.0f);
    const BlockSearchResult result = searchBlock(block, q, PreambleSearchSettings{});
    QCOMPARE(result.positions, expected);

    PreambleGrouper grouper;
    // -5 and 995 are 1000 apart and form one group, whose tie keeps the earlier -5. 1996 is 1001
    // past 995 and opens a new group, where 1997 outscores it. Negative positions are accepted.
    // finish() is called before peaks() is read.
    for (qint64 p : {-5, 995, 1996, 1997})
        grouper.add(p, p == 1996 ? 0.7f : 0.9f);
    grouper.finish();
    QCOMPARE(grouper.peaks(), (QVector<qint64>{-5, 1997}));
}

void TestPreambleScore::copyBeganBeforeTheBlock()
{
    // Most of the copy lies in the block: found, at 0. A sliver of it: not found.
    const SampleBlock q = ref::noise(300, 61, 1000.0);
    SampleBlock block = ref::noise(5000, 62, 20.0);
    // 200 of the 300 samples fall inside the block, and the find is reported at position 0.
    addAt(block, q, -100);
    addAt(block, q, 3000);
    QCOMPARE(searchBlock(block, q, PreambleSearchSettings{}).positions, (QVector<int>{0, 3000}));
    SampleBlock sliver = ref::noise(5000, 62, 20.0);
    // Only 20 of the 300 samples lie inside, too few to be reported.
    addAt(sliver, q, -280);
    QVERIFY(searchBlock(sliver, q, PreambleSearchSettings{}).positions.isEmpty());
}

void TestPreambleScore::recordingMatchesTheBlockSearch_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<qint64>("dataOffset");
    QTest::addColumn<qint64>("chunk");
    QTest::newRow("16-bit, one chunk") << 16 << qint64(0) << (qint64(1) << 20);
    QTest::newRow("16-bit, small chunks") << 16 << qint64(0) << qint64(7001);
    QTest::newRow("16-bit after a header, small chunks") << 16 << qint64(44) << qint64(7001);
    QTest::newRow("8-bit, small chunks") << 8 << qint64(0) << qint64(9999);
    QTest::newRow("float, small chunks") << 32 << qint64(12) << qint64(8192);
}

void TestPreambleScore::recordingMatchesTheBlockSearch()
{
    QFETCH(int, resolution);
    QFETCH(qint64, dataOffset);
    QFETCH(qint64, chunk);
    // A tenth of the level keeps the 8-bit samples mostly within range. stored() reproduces any
    // clamping that still occurs.
    const float level = resolution == 8 ? 0.1f : 1.0f;
    const SampleBlock q = scaled(ref::noise(257, 71, 1000.0), level);
    SampleBlock signal = scaled(ref::noise(60000, 72, 60.0), level);
    // -100 begins before the file, 59800 runs past its end, and 13990 and 14100 are 110 apart and
    // merge, hence one fewer result than starts.
    const QVector<int> starts{-100, 3000, 13990, 14100, 27000, 41000, 59800};
    for (int s : starts)
        addAt(signal, q, s);
    QByteArray bytes = resolution == 8 ? toInt8(signal) : resolution == 32 ? toFloat32(signal) : toInt16(signal);
    // dataOffset bytes of header come before the first sample.
    bytes.prepend(QByteArray(int(dataOffset), 'h'));
    const QString path = dir.filePath(QStringLiteral("rec.raw"));
    QVERIFY(writeFile(path, bytes + QByteArray(3, 't')));  // a partial sample at the end is no sample

    Recording recording;
    recording.path = path;
    recording.resolution = resolution;
    recording.dataOffset = dataOffset;
    RecordingSearchOptions options;
    options.chunkSamples = chunk;
    const RecordingSearchResult found = searchRecording(recording, q, options);
    QCOMPARE(found.status, RecordingSearchResult::Finished);
    // 13990 and 14100 are within the gap: one result, the stronger (later in the sum of noise) wins.
    const QVector<int> blockFound = searchBlock(stored(signal, resolution), q, options.settings).positions;
    QVector<qint64> expected;
    for (int p : blockFound)
        expected.append(p);
    QCOMPARE(found.positions, expected);
    QCOMPARE(found.positions.size(), starts.size() - 1);
    QCOMPARE(found.positions.first(), qint64(0));
    QCOMPARE(found.positions.last(), qint64(59800));
    // Chunks scored side by side on three lanes join the groups in the same order.
    options.lanes = 3;
    const RecordingSearchResult onLanes = searchRecording(recording, q, options);
    QCOMPARE(onLanes.status, RecordingSearchResult::Finished);
    QCOMPARE(onLanes.positions, found.positions);
    QCOMPARE(onLanes.scores, found.scores);
}

void TestPreambleScore::copyAcrossAChunkBoundaryFoundOnce()
{
    const SampleBlock q = ref::noise(1024, 81, 1000.0);
    SampleBlock signal = ref::noise(40000, 82, 100.0);
    const QString path = dir.filePath(QStringLiteral("straddle.raw"));
    // A 1024-sample preamble starts its positions at -1023, so 40000 samples give 41023 positions.
    const qint64 chunk = 10256;  // positions from −1023: four chunks of 10256, the last 10255
    const qint64 boundary = -1023 + 10256;
    // Starts from a whole preamble before the first chunk's end to just after it, so windows
    // straddle or sit at the join.
    for (const qint64 start : {boundary - 1023, boundary - 512, boundary - 1, boundary, boundary + 1}) {
        SampleBlock withCopy = signal;
        addAt(withCopy, q, start);
        QVERIFY(writeFile(path, toInt16(withCopy)));
        Recording recording;
        recording.path = path;
        RecordingSearchOptions options;
        options.chunkSamples = chunk;
        QVector<qint64> chunksSeen;
        // Progress reports the positions done so far, once per chunk. Returning true lets the
        // search continue.
        const RecordingSearchResult found = searchRecording(recording, q, options, [&](qint64 done, qint64 total) {
            chunksSeen.append(done);
            return done <= total;
        });
        QCOMPARE(found.positions, QVector<qint64>{start});
        QCOMPARE(chunksSeen, (QVector<qint64>{10256, 20512, 30768, 41023}));
        // On three lanes: the same find, and the progress of every chunk in order.
        options.lanes = 3;
        chunksSeen.clear();
        const RecordingSearchResult onLanes = searchRecording(recording, q, options, [&](qint64 done, qint64 total) {
            chunksSeen.append(done);
            return done <= total;
        });
        QCOMPARE(onLanes.positions, QVector<qint64>{start});
        QCOMPARE(chunksSeen, (QVector<qint64>{10256, 20512, 30768, 41023}));
    }
}

void TestPreambleScore::cancellation()
{
    const SampleBlock q = ref::noise(100, 91, 1000.0);
    SampleBlock signal = ref::noise(50000, 92, 10.0);
    addAt(signal, q, 1000);
    addAt(signal, q, 30000);
    const QString path = dir.filePath(QStringLiteral("cancel.raw"));
    QVERIFY(writeFile(path, toInt16(signal)));
    Recording recording;
    recording.path = path;
    RecordingSearchOptions options;
    options.chunkSamples = 10000;
    int calls = 0;
    const RecordingSearchResult found = searchRecording(recording, q, options, [&](qint64, qint64) {
        // Returns true on the first call and false on the second, so the search stops after two
        // chunks. That is far short of the copy at 30000.
        return ++calls < 2;
    });
    QCOMPARE(calls, 2);
    QCOMPARE(found.status, RecordingSearchResult::Cancelled);
    QVERIFY(!found.positions.contains(30000));
}

void TestPreambleScore::unreadableRecordings()
{
    Recording recording;
    const SampleBlock q = ref::noise(10, 1, 1.0);
    // A path that does not exist and a directory must both fail with a reason.
    for (const QString &path : {dir.filePath(QStringLiteral("missing.raw")), dir.path()}) {
        recording.path = path;
        const RecordingSearchResult found = searchRecording(recording, q, RecordingSearchOptions{});
        QCOMPARE(found.status, RecordingSearchResult::Failed);
        QVERIFY(!found.reason.isEmpty());
    }
    // An empty recording holds no copy; an empty preamble finds nothing.
    recording.path = dir.filePath(QStringLiteral("empty.raw"));
    QVERIFY(writeFile(recording.path, QByteArray()));
    // A zero-byte recording still ends as Finished.
    QCOMPARE(searchRecording(recording, q, RecordingSearchOptions{}).status, RecordingSearchResult::Finished);
    QVERIFY(searchRecording(recording, SampleBlock(), RecordingSearchOptions{}).positions.isEmpty());
}

void TestPreambleScore::nonFiniteAndHugeValuesNeverScore_data()
{
    QTest::addColumn<bool>("tolerance");
    QTest::addColumn<qint64>("chunk");
    QTest::newRow("plain, one chunk") << false << (qint64(1) << 20);
    QTest::newRow("plain, small chunks") << false << qint64(30000);
    QTest::newRow("tolerant, one chunk") << true << (qint64(1) << 20);
}

void TestPreambleScore::nonFiniteAndHugeValuesNeverScore()
{
    QFETCH(bool, tolerance);
    QFETCH(qint64, chunk);
    // Five real bursts in noise, stored as cf32 with a NaN in every 1000th value, one +Inf, one
    // -Inf and one value of 3.4e38, the last three far from every burst.
    const SampleBlock q = ref::noise(256, 101, 1000.0);
    SampleBlock clean = ref::noise(200000, 102, 30.0);
    const QVector<qint64> starts{10000, 50000, 90000, 130000, 170000};
    for (qint64 p : starts)
        addAt(clean, q, p);
    std::vector<float> values(size_t(2 * clean.size()));
    std::memcpy(values.data(), clean.constData(), values.size() * sizeof(float));
    // Odd indices, so the NaN falls in the imaginary part of every 500th sample, starting with
    // sample 499.
    for (size_t k = 999; k < values.size(); k += 1000)
        values[k] = std::numeric_limits<float>::quiet_NaN();
    // The real part of sample 30000, the imaginary part of 70001 and the real part of 110000: each
    // lies between bursts.
    values[2 * 30000] = std::numeric_limits<float>::infinity();
    values[2 * 70001 + 1] = -std::numeric_limits<float>::infinity();
    values[2 * 110000] = 3.4e38f;
    const QString path = dir.filePath(QStringLiteral("spoiled.cf32"));
    QVERIFY(writeFile(path, QByteArray(reinterpret_cast<const char *>(values.data()), int(values.size() * sizeof(float)))));
    // The reference: the samples with every non-finite value as 0 (no window of a burst holds
    // the huge one), scored by the direct sum in double.
    SampleBlock cleaned(clean.size());
    for (int k = 0; k < cleaned.size(); ++k) {
        const float re = values[size_t(2 * k)], im = values[size_t(2 * k + 1)];
        // Non-finite values become 0, which the search is expected to do as well.
        cleaned[k] = Complex32f{std::isfinite(re) ? re : 0.0f, std::isfinite(im) ? im : 0.0f};
    }

    Recording recording;
    recording.path = path;
    recording.resolution = 32;
    RecordingSearchOptions options;
    options.settings.frequencyTolerance = tolerance;
    options.chunkSamples = chunk;
    const RecordingSearchResult found = searchRecording(recording, q, options);
    QCOMPARE(found.status, RecordingSearchResult::Finished);
    QCOMPARE(found.positions, starts);
    for (int i = 0; i < starts.size(); ++i) {
        // Near the clean score: a few zeroed values in a window of 256 samples cost little.
        const double spoiled = tolerance ? directDifferentialScore(cleaned, q, starts[i], PreambleScorer(q, ToleranceMethod::Differential).stepLag())
                                         : directScore(cleaned, q, starts[i]);
        const double pure = tolerance ? directDifferentialScore(clean, q, starts[i], PreambleScorer(q, ToleranceMethod::Differential).stepLag())
                                      : directScore(clean, q, starts[i]);
        QVERIFY2(std::fabs(found.scores[i] - spoiled) < 1e-3, qPrintable(QStringLiteral("%1 vs %2").arg(found.scores[i]).arg(spoiled)));
        // The zeroed NaNs must change the score by less than 0.02 from the untouched samples.
        QVERIFY(std::fabs(spoiled - pure) < 0.02);
    }

    // The block read from the file converts alike, and its search finds the same.
    SampleBlock block;
    QCOMPARE(readBlockFile(path, 32, 0, clean.size(), false, block).status, BlockReadResult::Read);
    // Reading the block must already have replaced every non-finite value.
    for (const Complex32f &s : qAsConst(block))
        QVERIFY(std::isfinite(s.re) && std::isfinite(s.im));
    const BlockSearchResult inBlock = searchBlock(block, q, options.settings);
    QCOMPARE(inBlock.positions, (QVector<int>{10000, 50000, 90000, 130000, 170000}));
    // Every score, including those near the infinities and the huge value, must stay within [0,
    // 1].
    for (float score : inBlock.scores)
        QVERIFY(score >= 0.0f && score <= 1.0f);
}

void TestPreambleScore::preamblesWithNothingToMatchAreRefused_data()
{
    QTest::addColumn<SampleBlock>("preamble");
    QTest::addColumn<bool>("tolerance");
    QTest::addColumn<QString>("why");  // empty: accepted
    SampleBlock tone(300);
    for (int j = 0; j < tone.size(); ++j)
        tone[j] = Complex32f{float(std::lround(5000 * std::cos(0.3 * j))), float(std::lround(5000 * std::sin(0.3 * j)))};
    QTest::newRow("all zero") << SampleBlock(300) << false << QStringLiteral("all zero");
    QTest::newRow("all zero, tolerant") << SampleBlock(300) << true << QStringLiteral("all zero");
    QTest::newRow("constant") << SampleBlock(300, Complex32f{5.0f, -3.0f}) << false << QStringLiteral("constant");
    // A single sample is refused as constant.
    QTest::newRow("one sample") << SampleBlock(1, Complex32f{5.0f, -3.0f}) << false << QStringLiteral("constant");
    QTest::newRow("constant, tolerant") << SampleBlock(300, Complex32f{5.0f, -3.0f}) << true << QStringLiteral("constant");
    QTest::newRow("a tone") << tone << false << QString();
    QTest::newRow("noise") << ref::noise(300, 5, 1000.0) << false << QString();
    QTest::newRow("noise, tolerant") << ref::noise(300, 5, 1000.0) << true << QString();
}

void TestPreambleScore::preamblesWithNothingToMatchAreRefused()
{
    QFETCH(SampleBlock, preamble);
    QFETCH(bool, tolerance);
    QFETCH(QString, why);
    PreambleSearchSettings settings;
    settings.frequencyTolerance = tolerance;
    const QString refusal = preambleRefusal(preamble, toleranceMethod(settings));
    // An empty why expects no refusal. Otherwise the refusal must name the reason.
    QVERIFY2(why.isEmpty() ? refusal.isEmpty() : refusal.contains(why), qPrintable(refusal));
    if (!why.isEmpty()) {
        // Searched anyway, such a preamble scores nothing anywhere, not 1 everywhere.
        SampleBlock block = ref::noise(20000, 6, 30.0);
        // A copy is planted so that a preamble which scored 1 everywhere would be caught reporting
        // positions.
        addAt(block, preamble, 5000);
        const BlockSearchResult found = searchBlock(block, preamble, settings);
        QVERIFY(found.positions.isEmpty());
    }
}

void TestPreambleScore::recordingShrinkingMidwayKeepsWhatWasFound()
{
    const SampleBlock q = ref::noise(200, 111, 1000.0);
    SampleBlock signal = ref::noise(60000, 112, 10.0);
    addAt(signal, q, 3000);
    addAt(signal, q, 45000);
    const QString path = dir.filePath(QStringLiteral("shrinking.raw"));
    QVERIFY(writeFile(path, toInt16(signal)));
    Recording recording;
    recording.path = path;
    RecordingSearchOptions options;
    options.chunkSamples = 10000;
    // Cut to 20000 samples once the first chunk is scored.
    const RecordingSearchResult found = searchRecording(recording, q, options, [&](qint64 done, qint64) {
        // The first chunk reports done = 10000. Cutting the file then leaves 20000 four-byte
        // samples, so the copy at 45000 is gone.
        if (done <= 10000)
            QFile(path).resize(20000 * 4);
        return true;
    });
    QCOMPARE(found.status, RecordingSearchResult::Shrunk);
    // The copy found before the cut is kept, with its score.
    QCOMPARE(found.positions, QVector<qint64>{3000});
    QCOMPARE(found.scores.size(), 1);
    QVERIFY(found.scores.first() > 0.99f);
    QCOMPARE(found.samplesNow, qint64(20000));
    QVERIFY2(found.reason.contains(QStringLiteral("shrank from 60000 to 20000 samples")), qPrintable(found.reason));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestPreambleScore)
#include "test_preamble_score.moc"
