// Links: tarvix_analysis
// Whole bursts from samples to bits: one generated burst of each class decoded bit-exact, the
// class, coding and rate overridden, samples with nothing to decode, and the smoothed envelope and
// frequency the levels are read from against direct means.
#include "burstbaseband.h"
#include "burstwaveform.h"
#include "demodulation.h"
#include "levelruns.h"
#include "modulationclass.h"
#include "smoothedsignals.h"
#include "twolevels.h"
#include "floatselection.h"
#include "packetrecording.h"

#include <QtTest>

#include <cmath>
#include <complex>
#include <limits>

namespace {

constexpr double rate = 1e6;
constexpr double Pi = 3.14159265358979323846;
constexpr qint64 silence = 300;  // samples of noise either side of the burst

enum class Keying { Ook, Fsk, Psk };

struct Generated
{
    Keying keying = Keying::Ook;
    std::string levels;          // one character per symbol: '1', '0', or ' ' (no carrier)
    double symbolRate = 20000;
    double offset = 0.002;       // cycles per sample
    double deviation = 0.02;     // fsk, cycles per sample
    double snrDb = 20;           // against the noise in the whole band
    double fadeTo = 1.0;         // amplitude at the end relative to the start
};

std::vector<Complex32f> generate(const Generated &b, std::uint64_t seed = 5)
{
    PacketRecording::Random random(seed);
    const double perSymbol = rate / b.symbolRate;
    const qint64 length = qint64(std::llround(double(b.levels.size()) * perSymbol));
    const double sigma = std::sqrt(0.5 * std::pow(10.0, -b.snrDb / 10));
    std::vector<Complex32f> x(size_t(length + 2 * silence));
    double phase = 0.3;
    for (qint64 k = 0; k < qint64(x.size()); ++k) {
        std::complex<double> s = 0.0;
        const qint64 n = k - silence;
        if (n >= 0 && n < length) {
            const char level = b.levels[size_t(double(n) / perSymbol)];
            const bool one = level == '1';
            const double amplitude = 1.0 + (b.fadeTo - 1.0) * double(n) / double(length);
            double f = b.offset;
            if (b.keying == Keying::Fsk)
                f += one ? b.deviation : -b.deviation;
            phase += 2 * Pi * f;
            if (b.keying == Keying::Ook)
                s = one ? std::polar(amplitude, phase) : 0.0;
            else
                s = std::polar(amplitude, phase + (b.keying == Keying::Psk && !one ? Pi : 0.0));
            if (level == ' ')  // a pause: no carrier
                s = 0.0;
        }
        x[size_t(k)] = Complex32f{float(s.real() + sigma * random.gaussian()), float(s.imag() + sigma * random.gaussian())};
    }
    return x;
}

std::string manchesterHalves(const std::string &bits)
{
    std::string halves;
    for (char b : bits)
        halves += b == '1' ? "01" : "10";
    return halves;
}

// Differential phase: a reference symbol, then the phase reversed for each 1.
std::string reversals(const std::string &bits)
{
    std::string phases = "1";
    for (char b : bits)
        phases += b == '1' ? (phases.back() == '1' ? '0' : '1') : phases.back();
    return phases;
}

const std::string packet = "110100111000101101111001010110001101001110110101";

// A burst of the project's generator (phase reversals through a raised-cosine dip, tones through
// a Gaussian filter) at carrier cycles per sample, in white noise snrDb below its power, with a
// carrier beside it (neighbourDb against the burst, at neighbour cycles per sample) where given,
// the noise over the whole sampled band,
// made ready as the command line makes a measured burst: moved to 0 Hz and its band filtered.
std::vector<Complex32f> synthesised(const BurstWaveform::Keying &k, const std::string &bits, double carrier, double snrDb,
                                    double bandwidthHz, double neighbour = 0.0, double neighbourDb = -300.0)
{
    BurstWaveform::Waveform w = BurstWaveform::synthesise(k, {QString::fromStdString(bits)}, rate);
    BurstWaveform::shiftCarrier(w, carrier * rate, 0.4, rate);
    PacketRecording::Random random(11);
    const double sigma = std::sqrt(0.5 * std::pow(10.0, -snrDb / 10));
    const double other = std::pow(10.0, neighbourDb / 20);
    std::vector<Complex32f> x(w.samples.size() + 2 * size_t(silence));
    for (size_t k = 0; k < x.size(); ++k) {
        const qint64 n = qint64(k) - silence;
        std::complex<double> s = n >= 0 && n < qint64(w.samples.size()) ? std::complex<double>(w.samples[size_t(n)]) : 0.0;
        s += std::polar(other, 2 * Pi * neighbour * double(k));
        x[k] = Complex32f{float(s.real() + sigma * random.gaussian()), float(s.imag() + sigma * random.gaussian())};
    }
    toBaseband(x, carrier * rate, bandwidthHz, rate);
    return x;
}

Demodulation run(const std::vector<Complex32f> &x, Modulation modulation, const DemodSettings &settings = DemodSettings())
{
    return demodulate(x.data(), qint64(x.size()), rate, modulation, settings);
}

} // namespace

Q_DECLARE_METATYPE(BurstWaveform::Keying)

class TestDemodBursts : public QObject
{
    Q_OBJECT

private slots:
    void eachClassDecodesBitExact();
    void overridesAreUsedAsGiven();
    void nothingToDecodeGivesNoRows();
    void repeatsAfterAPauseKeepTheirClass();
    void pulseWidthsInNoiseStayPulseWidths();
    void twoLevelsFromTheirClusters();
    void smoothingsAreDirectMeans_data();
    void smoothingsAreDirectMeans();
    void slicedRunsFollowTheHysteresis_data();
    void slicedRunsFollowTheHysteresis();
    void valuesAtRanksAreTheSortedOnes_data();
    void valuesAtRanksAreTheSortedOnes();
    void generatedBurstsDecodeBitExact_data();
    void generatedBurstsDecodeBitExact();
};

void TestDemodBursts::eachClassDecodesBitExact()
{
    const struct
    {
        const char *name;
        Generated burst;
        Modulation modulation;
        LineCoding coding;
        double symbolRate;
    } cases[] = {
        {"ook nrz, fading to a third", {Keying::Ook, packet + "1", 20000, 0.002, 0.02, 20, 0.33}, Modulation::Ook, LineCoding::Nrz, 20000},
        {"ook manchester", {Keying::Ook, manchesterHalves(packet), 10000, 0.002, 0.02, 20, 1.0}, Modulation::Ook, LineCoding::Manchester, 5000},
        {"2-fsk nrz", {Keying::Fsk, packet, 50000, 0.003, 0.03, 15, 1.0}, Modulation::Fsk, LineCoding::Nrz, 50000},
        {"bpsk nrz", {Keying::Psk, reversals(packet), 20000, 0.001, 0.0, 15, 1.0}, Modulation::Psk, LineCoding::Nrz, 20000},
    };
    for (const auto &c : cases) {
        const std::vector<Complex32f> x = generate(c.burst);
        const Demodulation d = run(x, c.modulation);
        QVERIFY2(d.decoded(), c.name);

        QCOMPARE(lineCodingName(d.coding), lineCodingName(c.coding));
        QCOMPARE(d.rows.size(), size_t(1));
        // The manchester burst's first silent half merges into the silence before it.
        QCOMPARE(QString::fromStdString(d.rows.front()),
                 QString::fromStdString(c.coding == LineCoding::Nrz && c.modulation == Modulation::Ook ? packet + "1" : packet));
        QVERIFY2(std::abs(d.symbolRate - c.symbolRate) < 0.01 * c.symbolRate, qPrintable(QString::number(d.symbolRate)));
        if (c.modulation == Modulation::Fsk)
            QVERIFY2(std::abs(d.deviationHz - 0.03 * rate) < 0.05 * 0.03 * rate, qPrintable(QString::number(d.deviationHz)));
        // Every bit lies over the symbol it was sent in, within a quarter of a symbol (a phase
        // reversal's bit over the symbol after the reversal).
        const double perSymbol = rate / c.symbolRate;
        const int reference = c.modulation == Modulation::Psk ? 1 : 0;
        QCOMPARE(d.bitSpans.size(), d.rows.size());
        QCOMPARE(d.bitSpans.front().size(), d.rows.front().size());
        for (size_t k = 0; k < d.bitSpans.front().size(); ++k) {
            const BitSpan span = d.bitSpans.front()[k];
            const double start = silence + double(k + reference) * perSymbol;
            QVERIFY2(std::abs(double(span.start) - start) < 0.25 * perSymbol && std::abs(double(span.samples) - perSymbol) < 0.25 * perSymbol,
                     qPrintable(QStringLiteral("%1 bit %2 at %3 + %4").arg(c.name).arg(k).arg(span.start).arg(span.samples)));
        }
        // The threshold lies between the two decided levels.
        QVERIFY(d.lowLevel < d.highLevel || c.modulation == Modulation::Psk);
        // The scan's shortest element, right or four times too long, only spares the shorter
        // smoothings: the same rows at the same rate.
        const double element = c.coding == LineCoding::Manchester ? perSymbol / 2 : perSymbol;
        for (double hinted : {element, 4 * element}) {
            const Demodulation h = demodulate(x.data(), qint64(x.size()), rate, c.modulation, DemodSettings(), hinted);
            QVERIFY2(h.rows == d.rows, qPrintable(QStringLiteral("%1, element hinted %2").arg(c.name).arg(hinted)));
            QVERIFY(std::abs(h.symbolRate - c.symbolRate) < 0.01 * c.symbolRate);
        }
    }
}

void TestDemodBursts::overridesAreUsedAsGiven()
{
    const std::vector<Complex32f> x = generate({Keying::Ook, manchesterHalves(packet), 10000, 0.002, 0.02, 20, 1.0});
    DemodSettings asNrz;
    asNrz.coding = LineCoding::Nrz;
    asNrz.symbolRate = 10000;
    const Demodulation halves = run(x, Modulation::Ook, asNrz);
    QCOMPARE(halves.coding, LineCoding::Nrz);
    QCOMPARE(halves.symbolRate, 10000.0);
    const std::string h = manchesterHalves(packet);
    QCOMPARE(QString::fromStdString(halves.rows.front()), QString::fromStdString(h.substr(h.find('1'), h.rfind('1') - h.find('1') + 1)));
    // A class given overrides the measured one: the bpsk burst read as bpsk though called unknown.
    DemodSettings asPsk;
    asPsk.modulation = Modulation::Psk;
    const Demodulation psk = run(generate({Keying::Psk, reversals(packet), 20000, 0.001, 0.0, 15, 1.0}), Modulation::Ook, asPsk);
    QCOMPARE(psk.modulation, Modulation::Psk);
    QCOMPARE(QString::fromStdString(psk.rows.front()), QString::fromStdString(packet));
}

void TestDemodBursts::nothingToDecodeGivesNoRows()
{
    PacketRecording::Random random(9);
    std::vector<Complex32f> noise(20000), carrier(20000);
    for (size_t k = 0; k < noise.size(); ++k) {
        noise[k] = Complex32f{float(random.gaussian()), float(random.gaussian())};
        const std::complex<double> c = std::polar(1.0, 2 * Pi * 0.01 * double(k));
        carrier[k] = Complex32f{float(c.real() + 0.05 * random.gaussian()), float(c.imag() + 0.05 * random.gaussian())};
    }
    const std::vector<Complex32f> two(noise.begin(), noise.begin() + 2);
    for (const std::vector<Complex32f> *x : std::initializer_list<const std::vector<Complex32f> *>{&noise, &carrier, &two})
        for (Modulation m : {Modulation::Unknown, Modulation::Ook, Modulation::Fsk, Modulation::Psk, Modulation::Cw}) {
            const Demodulation d = run(*x, m);
            QCOMPARE(lineCodingName(d.coding), QString());
            QVERIFY(d.rows.empty());
        }
}

void TestDemodBursts::repeatsAfterAPauseKeepTheirClass()
{
    // Two rows ten symbols apart: the pause keys the envelope, yet only on-off keying is ook, and
    // a pause a small share of the burst still ends a row.
    const std::string pause(10, ' ');
    const struct
    {
        const char *name;
        Generated burst;
        Modulation modulation;
    } cases[] = {
        {"2-fsk", {Keying::Fsk, packet + pause + packet, 50000, 0.003, 0.03, 15, 1.0}, Modulation::Fsk},
        {"ook", {Keying::Ook, packet + "1" + pause + packet + "1", 50000, 0.003, 0.03, 15, 1.0}, Modulation::Ook},
        // Weak and slow: on and off levels less than twice apart (the noise's own envelope is the
        // off level), and only a moving mean of near half a symbol keeps dips from splitting runs.
        {"ook, weak, 3.5 kBd", {Keying::Ook, packet + "1" + pause + packet + "1", 3500, 0.003, 0.03, 3, 1.0}, Modulation::Ook},
        {"bpsk", {Keying::Psk, reversals(packet) + pause + reversals(packet), 20000, 0.001, 0.0, 15, 1.0}, Modulation::Psk},
    };
    for (const auto &c : cases) {
        const std::vector<Complex32f> x = generate(c.burst);
        const double noisePower = std::pow(10.0, -c.burst.snrDb / 10);
        QVERIFY2(estimateModulation(x, noisePower, 8.0).modulation == c.modulation, c.name);
        const Demodulation d = run(x, c.modulation);
        QVERIFY2(d.decoded(), c.name);
        QCOMPARE(d.rows.size(), size_t(2));
        const std::string sent = c.modulation == Modulation::Ook ? packet + "1" : packet;
        for (const std::string &row : d.rows)
            QCOMPARE(QString::fromStdString(row), QString::fromStdString(sent));
    }
}

void TestDemodBursts::pulseWidthsInNoiseStayPulseWidths()
{
    // Pulses of one and three 500 µs units in a period of four: also runs of whole symbols, which
    // a short smoothing, its pulses broken by noise, reads them as; a longer one reads the widths.
    std::string units;
    for (char bit : packet + "1")
        units += bit == '1' ? "1000" : "1110";
    for (std::uint64_t seed : {2, 5}) {  // two whose noise breaks pulses at the shorter smoothings
        const Demodulation d = run(generate({Keying::Ook, units, 2000, 0.003, 0.0, 0, 1.0}, seed), Modulation::Ook);
        const QByteArray name = QByteArray("seed ") + QByteArray::number(qulonglong(seed));
        QVERIFY2(d.coding == LineCoding::Pwm, name.constData());
        QCOMPARE(d.rows.size(), size_t(1));
        QCOMPARE(QString::fromStdString(d.rows.front()), QString::fromStdString(packet + "1"));
        QVERIFY2(std::abs(d.shortUs - 500) < 5 && std::abs(d.longUs - 1500) < 15, name.constData());
    }
    // Units of 1 ms in noise 4 dB above the signal (per sample), the scan's element hinted: only a
    // smoothing past a quarter of the short pulse keeps the pulses whole, and a moving mean up to
    // half a pulse long still leaves the widths at the threshold midway.
    for (std::uint64_t seed : {1, 2, 3}) {
        const std::vector<Complex32f> x = generate({Keying::Ook, units, 1000, 0.003, 0.0, -4, 1.0}, seed);
        const Demodulation d = demodulate(x.data(), qint64(x.size()), rate, Modulation::Ook, DemodSettings(), 1000.0);
        const QByteArray name = QByteArray("1 ms units, seed ") + QByteArray::number(qulonglong(seed));
        QVERIFY2(d.coding == LineCoding::Pwm, name.constData());
        QCOMPARE(d.rows.size(), size_t(1));
        QCOMPARE(QString::fromStdString(d.rows.front()), QString::fromStdString(packet + "1"));
        QVERIFY2(std::abs(d.shortUs - 1000) < 10 && std::abs(d.longUs - 3000) < 30, name.constData());
    }
    // Units of 1.9 ms 7.5 dB below the noise: of the smoothings doubled from the hinted element,
    // only one between half the short pulse and all of it keeps the pulses whole (three seeds
    // where it does).
    for (std::uint64_t seed : {2, 8, 20}) {
        const std::vector<Complex32f> x = generate({Keying::Ook, units, 1e6 / 1900, 0.003, 0.0, -7.5, 1.0}, seed);
        const Demodulation d = demodulate(x.data(), qint64(x.size()), rate, Modulation::Ook, DemodSettings(), 1900.0);
        const QByteArray name = QByteArray("1.9 ms units, seed ") + QByteArray::number(qulonglong(seed));
        QVERIFY2(d.coding == LineCoding::Pwm, name.constData());
        QCOMPARE(d.rows.size(), size_t(1));
        QCOMPARE(QString::fromStdString(d.rows.front()), QString::fromStdString(packet + "1"));
    }
}

void TestDemodBursts::twoLevelsFromTheirClusters()
{
    // Two noisy levels in unequal shares, with one far outlier that stretches the value range;
    // the reference means are the direct sums of each side of the true threshold.
    PacketRecording::Random random(3);
    std::vector<float> v;
    for (int k = 0; k < 3000; ++k)
        v.push_back(float((k % 3 ? 1.0 : 4.0) + 0.2 * random.gaussian()));
    v.push_back(400.0f);
    v.push_back(std::numeric_limits<float>::quiet_NaN());
    double sums[2] = {0, 0}, counts[2] = {0, 0};
    for (float x : v)
        if (std::isfinite(x) && x < 100) {
            sums[x > 2.5] += x;
            counts[x > 2.5] += 1;
        }
    // The outlier belongs to the upper cluster: its mean moves by (400 - mean) / count.
    const double high = (sums[1] + 400.0) / (counts[1] + 1);
    const TwoLevels levels = twoLevels(v);
    QVERIFY(levels.found);
    QVERIFY2(std::abs(levels.low - sums[0] / counts[0]) < 0.02, qPrintable(QString::number(levels.low)));
    QVERIFY2(std::abs(levels.high - high) < 0.05, qPrintable(QString::number(levels.high)));
    // One level, or too few values, are no two levels.
    QVERIFY(!twoLevels(std::vector<float>(100, 2.0f)).found);
    QVERIFY(!twoLevels(std::vector<float>{1.0f}).found);
}

void TestDemodBursts::smoothingsAreDirectMeans_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("smoothings");  // asked for in this order, some twice
    QTest::newRow("one sample") << 1 << QVector<int>{1, 2, 5};
    QTest::newRow("odd count, odd and even lengths") << 1023 << QVector<int>{7, 1, 8, 7, 64, 2};
    QTest::newRow("lengths beyond the samples") << 37 << QVector<int>{64, 37, 36, 4096};
    QTest::newRow("a long burst") << 131071 << QVector<int>{4096, 16, 3};
}

void TestDemodBursts::smoothingsAreDirectMeans()
{
    QFETCH(int, count);
    QFETCH(QVector<int>, smoothings);
    // A keyed tone in noise: the values vary, and their sums grow far beyond each one.
    PacketRecording::Random random(7);
    std::vector<Complex32f> x(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double amplitude = (k / 50) % 2 ? 1.0 : 0.1;
        const std::complex<double> s = std::polar(amplitude, 0.3 * k);
        x[size_t(k)] = Complex32f{float(s.real() + 0.05 * random.gaussian()), float(s.imag() + 0.05 * random.gaussian())};
    }
    // The envelope and the phase step of each sample (the first sample's is the second's).
    std::vector<double> envelope(x.size()), frequency(x.size());
    for (size_t k = 0; k < x.size(); ++k) {
        const std::complex<double> z(x[k].re, x[k].im);
        envelope[k] = std::abs(z);
        if (k > 0)
            frequency[k] = std::arg(z * std::conj(std::complex<double>(x[k - 1].re, x[k - 1].im)));
    }
    if (x.size() > 1)
        frequency[0] = frequency[1];
    // The mean over the window centred on each sample, cut at the ends, summed directly.
    const auto directMean = [](const std::vector<double> &v, int window, size_t k) {
        const qint64 n = qint64(v.size()), from = std::max<qint64>(0, qint64(k) - window / 2);
        const qint64 to = std::min(n, qint64(k) - window / 2 + window);
        double sum = 0.0;
        for (qint64 j = from; j < to; ++j)
            sum += v[size_t(j)];
        return sum / double(to - from);
    };
    SmoothedSignals smoothed(x.data(), count);
    for (int smoothing : smoothings) {
        const std::vector<float> e = smoothed.envelope(smoothing);
        const std::vector<float> f = smoothed.frequency(smoothing);
        QCOMPARE(e.size(), x.size());
        QCOMPARE(f.size(), x.size());
        for (size_t k = 0; k < x.size(); ++k) {
            const double ee = directMean(envelope, smoothing, k), ff = directMean(frequency, smoothing, k);
            QVERIFY2(std::abs(e[k] - ee) <= 1e-5 * (1 + ee), qPrintable(QStringLiteral("envelope %1 at %2 over %3").arg(e[k]).arg(k).arg(smoothing)));
            QVERIFY2(std::abs(f[k] - ff) <= 1e-4, qPrintable(QStringLiteral("frequency %1 at %2 over %3").arg(f[k]).arg(k).arg(smoothing)));
        }
        // The moving mean of a signal made alone gives the same values.
        std::vector<float> alone = smoothed.envelope(1);
        movingMean(alone, smoothing);
        QVERIFY(alone == e);
    }
}

void TestDemodBursts::slicedRunsFollowTheHysteresis_data()
{
    QTest::addColumn<QVector<float>>("u");
    QTest::addColumn<QString>("carrier");  // one character a value, '0': none; empty: everywhere
    QTest::newRow("nothing") << QVector<float>{} << QString();
    QTest::newRow("one value") << QVector<float>{-0.5f} << QString();
    QTest::newRow("within the hysteresis, no change") << QVector<float>{0.3f, -0.05f, 0.05f, -0.1f, -0.3f, 0.1f, 0.2f} << QString();
    QTest::newRow("first value zero") << QVector<float>{0.0f, 0.0f, 0.5f, -0.5f} << QString();
    QTest::newRow("no carrier at the ends and between")
        << QVector<float>{0.5f, 0.5f, -0.5f, 0.05f, -0.05f, 0.5f, 0.5f, -0.5f, 0.5f} << QStringLiteral("001101101");
    QTest::newRow("no carrier anywhere") << QVector<float>{0.5f, -0.5f} << QStringLiteral("00");
}

void TestDemodBursts::slicedRunsFollowTheHysteresis()
{
    QFETCH(QVector<float>, u);
    QFETCH(QString, carrier);
    const float hysteresis = 0.1f;
    std::vector<char> mask;
    for (QChar c : carrier)
        mask.push_back(c != QLatin1Char('0'));
    // Each value's level decided alone, from the one before it, then counted into runs.
    std::vector<int> levels;
    for (int k = 0; k < u.size(); ++k) {
        int level;
        if (!mask.empty() && !mask[size_t(k)])
            level = LevelRun::NoCarrier;
        else if (levels.empty() || levels.back() == LevelRun::NoCarrier)
            level = u[k] > 0 ? 1 : 0;
        else if (levels.back() == 1)
            level = u[k] < -hysteresis ? 0 : 1;
        else
            level = u[k] > hysteresis ? 1 : 0;
        levels.push_back(level);
    }
    std::vector<std::pair<int, qint64>> expected;
    for (int level : levels) {
        if (!expected.empty() && expected.back().first == level)
            ++expected.back().second;
        else
            expected.emplace_back(level, 1);
    }
    const std::vector<LevelRun> runs = sliceLevels(std::vector<float>(u.begin(), u.end()), hysteresis, mask.empty() ? nullptr : &mask);
    std::vector<std::pair<int, qint64>> got;
    for (const LevelRun &run : runs)
        got.emplace_back(run.level, run.samples);
    QCOMPARE(got, expected);
}

void TestDemodBursts::valuesAtRanksAreTheSortedOnes_data()
{
    QTest::addColumn<QVector<float>>("values");
    PacketRecording::Random random(9);
    QVector<float> few, noisy, levels, rising, periodic, withNaN;
    for (int k = 0; k < 7; ++k)
        few.push_back(float(k * 37 % 11));
    for (int k = 0; k < 100003; ++k) {
        noisy.push_back(float(random.gaussian()));
        levels.push_back(float(k % 3));  // far more equal values than the sample's margin
    }
    for (int k = 0; k < 20000; ++k)
        rising.push_back(float(k) * 0.5f);
    // One period a sample stride long: every sampled value is the period's first, the least.
    for (int k = 0; k < 65536; ++k)
        periodic.push_back(float(k % 64));
    withNaN = noisy;
    withNaN[12345] = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("fewer than the sample") << few;
    QTest::newRow("noise") << noisy;
    QTest::newRow("three values repeated") << levels;
    QTest::newRow("rising") << rising;
    QTest::newRow("a sample that sees one value") << periodic;
    QTest::newRow("one value no number") << withNaN;
}

void TestDemodBursts::valuesAtRanksAreTheSortedOnes()
{
    QFETCH(QVector<float>, values);
    const size_t n = size_t(values.size());
    std::vector<float> sorted(values.begin(), values.end());
    const bool numbers = std::none_of(sorted.begin(), sorted.end(), [](float v) { return std::isnan(v); });
    if (numbers)
        std::sort(sorted.begin(), sorted.end());
    for (size_t rank : {size_t(0), n / 20, n / 2, n - 1 - n / 20, n - 1}) {
        std::vector<float> v(values.begin(), values.end());
        const float got = valueAtRank(v, rank);
        if (numbers) {
            QCOMPARE(got, sorted[rank]);
        } else {
            // No order among them: the value a partial sort gives.
            std::vector<float> w(values.begin(), values.end());
            std::nth_element(w.begin(), w.begin() + qint64(rank), w.end());
            QVERIFY(got == w[rank] || (std::isnan(got) && std::isnan(w[rank])));
        }
    }
}

void TestDemodBursts::generatedBurstsDecodeBitExact_data()
{
    using BurstWaveform::Coding;
    using BurstWaveform::Keying;
    using BurstWaveform::Modulation;
    QTest::addColumn<Keying>("keying");
    QTest::addColumn<QString>("bits");
    QTest::addColumn<double>("snrDb");
    QTest::addColumn<double>("bandwidthHz");
    QTest::addColumn<double>("neighbour");  // cycles per sample from the burst's carrier
    QTest::addColumn<double>("neighbourDb");
    const QString preamble = QStringLiteral("10101010101010101010101010101010");
    const QString p = QString::fromStdString(packet);
    // Fourteen samples a symbol: the alternating preamble never reaches the tones, and the long
    // runs of the lower tone outnumber those of the upper, so the tones' extremes lie unevenly
    // far into the noise.
    QTest::newRow("gfsk, long runs of one tone") << Keying{Modulation::Gfsk, Coding::Nrz, 70000, 30000}
                                                 << preamble + QStringLiteral("1100000001100000110000000110011") << 20.0 << 80000.0 << 0.0 << -300.0;
    // A weak 2-fsk burst with noise around it (as a measured burst is read, with a margin): the
    // noise's envelope hovers near a third of the carrier's and would lengthen the lone symbols
    // at either end; the carrier's edges lie where its envelope steps up and down.
    for (double snr : {-5.0, -7.0})
        QTest::newRow(qPrintable(QStringLiteral("fsk, 2.5 kBd, lone symbols at the ends, %1 dB").arg(snr)))
            << Keying{Modulation::Fsk, Coding::Nrz, 2500, 2000} << QStringLiteral("0") + p << snr << 6000.0 << 0.0 << -300.0;
    // Tones so close for their noise that only a smoothing nearly a symbol long shows them apart.
    for (double snr : {-9.0, -10.0})
        QTest::newRow(qPrintable(QStringLiteral("fsk, 500 Bd, tones 600 Hz apart, %1 dB").arg(snr)))
            << Keying{Modulation::Fsk, Coding::Nrz, 500, 300} << p << snr << 1500.0 << 0.0 << -300.0;
    // A slow bpsk burst whose reversals dip through zero (-5 dB a sample, about 20 dB in its band):
    // the dips are no pauses.
    QTest::newRow("bpsk, 700 Bd, a dip at each reversal") << Keying{Modulation::Psk, Coding::Nrz, 700, 0} << p << -5.0 << 2000.0 << 0.0 << -300.0;
    // A stronger carrier 37 kHz away leaks through the band filter: the mean phase turn from one
    // squared sample to the next is biased by more than a slow symbol's phase allows.
    QTest::newRow("bpsk, 2 kBd, a stronger carrier beside it") << Keying{Modulation::Psk, Coding::Nrz, 2000, 0} << p << 20.0 << 4000.0 << 0.037 << 6.0;
}

void TestDemodBursts::generatedBurstsDecodeBitExact()
{
    QFETCH(BurstWaveform::Keying, keying);
    QFETCH(QString, bits);
    QFETCH(double, snrDb);
    QFETCH(double, bandwidthHz);
    QFETCH(double, neighbour);
    QFETCH(double, neighbourDb);
    const bool fsk = keying.modulation == BurstWaveform::Modulation::Gfsk || keying.modulation == BurstWaveform::Modulation::Fsk;
    const std::vector<Complex32f> x = synthesised(keying, bits.toStdString(), 0.002, snrDb, bandwidthHz, 0.002 + neighbour, neighbourDb);
    const Demodulation d = run(x, fsk ? Modulation::Fsk : Modulation::Psk);
    QVERIFY(d.decoded());
    QCOMPARE(d.coding, LineCoding::Nrz);
    QCOMPARE(d.rows.size(), size_t(1));
    // Which tone is 1 is the transmitter's convention: either reading of the tones.
    QString row = QString::fromStdString(d.rows.front()), inverted = row;
    for (QChar &b : inverted)
        b = b == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    QVERIFY2(row == bits || (fsk && inverted == bits), qPrintable(row));
    QVERIFY2(std::abs(d.symbolRate - keying.symbolRate) < 0.01 * keying.symbolRate, qPrintable(QString::number(d.symbolRate)));
}

QTEST_GUILESS_MAIN(TestDemodBursts)
#include "test_demod_bursts.moc"
