// Links: tarvix_analysis
// Whole bursts from samples to bits: one generated burst of each class decoded bit-exact, the
// class, coding and rate overridden, and samples with nothing to decode.
#include "burstbaseband.h"
#include "burstwaveform.h"
#include "demodulation.h"
#include "modulationclass.h"
#include "twolevels.h"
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
        if (c.modulation != Modulation::Psk)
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
