// Links: tarvix_analysis
// The spectrum a burst is measured from, against direct computations: its powers against a naive
// DFT of the zero-padded run; the occupied bands of several shares, found in one pass, against a
// direct running sum of those powers; a band signal keeps a tone inside its band whole (wherever
// the band lies) and drops one beyond its skirt; the modulation's estimate does not depend on
// what its reused buffers held before; the clusters' quartiles, selected by radix, are those of
// a full sort.
#include "floatselection.h"
#include "modulationclass.h"
#include "occupiedband.h"
#include "runspectrum.h"
#include "testbursts.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

Q_DECLARE_METATYPE(std::vector<float>)

namespace {

constexpr double pi = 3.14159265358979323846;

std::vector<Complex32f> tones(int count, const std::vector<std::pair<double, double>> &frequencyAndAmplitude,
                              double noise, quint32 seed)
{
    TestBursts::Random random(seed);
    std::vector<Complex32f> v(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        std::complex<double> z = 0;
        for (const auto &[f, a] : frequencyAndAmplitude)
            z += std::polar(a, 2 * pi * f * n);
        z += std::complex<double>(random.uniform(-noise, noise), random.uniform(-noise, noise));
        v[size_t(n)] = Complex32f{float(z.real()), float(z.imag())};
    }
    return v;
}

// A burst keyed every `period` samples between two tones (the same tone twice: on and off).
std::vector<Complex32f> keyed(int count, double one, double other, int period, double noise, quint32 seed)
{
    std::vector<Complex32f> v = tones(count, {}, noise, seed);
    double phase = 0;
    for (int n = 0; n < count; ++n) {
        const bool first = (n / period) % 2 == 0;
        phase += 2 * pi * (first ? one : other);
        const double a = first || one != other ? 1.0 : 0.0;
        v[size_t(n)].re += float(a * std::cos(phase));
        v[size_t(n)].im += float(a * std::sin(phase));
    }
    return v;
}

// |X[k]|² of the run padded with zeros to size bins, summed directly.
std::vector<double> naivePowers(const std::vector<Complex32f> &v, qint64 size)
{
    std::vector<double> powers(static_cast<size_t>(size));
    for (qint64 k = 0; k < size; ++k) {
        std::complex<double> sum = 0;
        for (size_t n = 0; n < v.size(); ++n)
            sum += std::complex<double>(v[n].re, v[n].im) * std::polar(1.0, -2 * pi * double(k) * double(n) / double(size));
        powers[size_t(k)] = std::norm(sum);
    }
    return powers;
}

// The occupied band of one share by its definition, from the powers in frequency order.
OccupiedBand directBand(const std::vector<double> &powers, double low, double high, double noise, double share)
{
    const qint64 size = qint64(powers.size());
    auto power = [&](qint64 k) { return powers[size_t(k & (size - 1))]; };
    auto frequency = [&](qint64 k) { return double(k) / double(size); };
    const qint64 lowBin = qint64(std::ceil(low * double(size))), highBin = qint64(std::floor(high * double(size)));
    double total = 0;
    for (qint64 k = lowBin; k <= highBin; ++k)
        total += power(k) - noise;
    OccupiedBand band;
    qint64 first = lowBin, last = highBin;
    bool firstFound = false;
    double sum = 0;
    for (qint64 k = lowBin; k <= highBin; ++k) {
        sum += power(k) - noise;
        if (!firstFound && sum >= 0.5 * (1 - share) * total) {
            first = k;
            firstFound = true;
        }
        if (sum >= 0.5 * (1 + share) * total) {
            last = k;
            break;
        }
    }
    double weighted = 0, weights = 0;
    for (qint64 k = first; k <= last; ++k) {
        const double excess = power(k) - noise;
        if (excess > 0) {
            weighted += excess * frequency(k);
            weights += excess;
        }
    }
    band.found = true;
    band.low = frequency(first) - 0.5 / double(size);
    band.high = frequency(last) + 0.5 / double(size);
    band.centre = weighted / weights;
    return band;
}

} // namespace

class TestBurstSpectrum : public QObject
{
    Q_OBJECT

private slots:
    void powersAreThoseOfADirectDft();
    void occupiedBandsOfSeveralSharesMatchTheirDefinition();
    void aBandKeepsItsToneAndDropsTheOthers_data();
    void aBandKeepsItsToneAndDropsTheOthers();
    void reusedBuffersChangeNoEstimate();
    void ranksAreThoseOfAFullSort_data();
    void ranksAreThoseOfAFullSort();
};

void TestBurstSpectrum::powersAreThoseOfADirectDft()
{
    const std::vector<Complex32f> run = tones(300, {{0.1, 1.0}, {-0.23, 0.4}}, 0.2, 3);
    RunSpectrum spectrum;
    spectrum.transform(tones(1500, {{0.3, 1.0}}, 0.1, 1).data(), 1500);  // a larger run before
    spectrum.transform(run.data(), qint64(run.size()));
    QCOMPARE(spectrum.size(), qint64(512));  // padded by at least an eighth, to a power of two
    const std::vector<double> direct = naivePowers(run, spectrum.size());
    double peak = 0;
    for (double p : direct)
        peak = std::max(peak, p);
    for (qint64 k = -spectrum.size() / 2; k < spectrum.size() / 2; ++k) {
        QVERIFY2(std::abs(spectrum.power(k) - direct[size_t(k & (spectrum.size() - 1))]) < 1e-5 * peak, qPrintable(QString::number(k)));
        QCOMPARE(spectrum.frequency(k), double(k) / double(spectrum.size()));
    }
}

void TestBurstSpectrum::occupiedBandsOfSeveralSharesMatchTheirDefinition()
{
    // Two tones and noise: the shares' edges fall at different tones.
    const std::vector<Complex32f> run = tones(400, {{-0.12, 1.0}, {0.05, 0.5}, {0.07, 0.3}}, 0.3, 7);
    RunSpectrum spectrum;
    spectrum.transform(run.data(), qint64(run.size()));
    const std::vector<double> direct = naivePowers(run, spectrum.size());
    const double noise = 400 * (0.3 * 0.3 * 2 / 3);  // |X|² of the uniform noise alone, per bin
    const double shares[3] = {0.5, 0.9, 0.99};
    OccupiedBand bands[3];
    occupiedBands(spectrum, -0.3, 0.25, noise, shares, bands, 3, true);
    const double bin = 1.0 / double(spectrum.size());
    for (int i = 0; i < 3; ++i) {
        const OccupiedBand expected = directBand(direct, -0.3, 0.25, noise, shares[i]);
        const OccupiedBand one = occupiedBand(spectrum, -0.3, 0.25, noise, shares[i]);
        for (const OccupiedBand &b : {bands[i], one}) {
            QVERIFY(b.found);
            QVERIFY2(std::abs(b.low - expected.low) < 0.5 * bin && std::abs(b.high - expected.high) < 0.5 * bin,
                     qPrintable(QStringLiteral("%1: %2 .. %3, expected %4 .. %5").arg(shares[i]).arg(b.low).arg(b.high)
                                    .arg(expected.low).arg(expected.high)));
            QVERIFY(std::abs(b.centre - expected.centre) < 1e-4);
        }
        // Without the centre, the edges stay and the centre is their middle.
        const OccupiedBand bare = occupiedBand(spectrum, -0.3, 0.25, noise, shares[i], false);
        QCOMPARE(bare.low, one.low);
        QCOMPARE(bare.high, one.high);
        QCOMPARE(bare.centre, 0.5 * (one.low + one.high));
    }
    QVERIFY(bands[0].width() < bands[1].width() && bands[1].width() <= bands[2].width());
    // No power above the noise: nothing found, for every share.
    occupiedBands(spectrum, -0.3, 0.25, 1e9, shares, bands, 3, true);
    for (const OccupiedBand &b : bands)
        QVERIFY(!b.found);
}

void TestBurstSpectrum::aBandKeepsItsToneAndDropsTheOthers_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("oversampling");
    QTest::newRow("narrow, positive") << 0.10 << 0.14 << 2.0;
    QTest::newRow("narrow, negative, oversampled") << -0.31 << -0.27 << 4.0;
    QTest::newRow("at the top edge") << 0.44 << 0.5 << 2.0;
    QTest::newRow("the whole band") << -0.5 << 0.5 << 2.0;
}

void TestBurstSpectrum::aBandKeepsItsToneAndDropsTheOthers()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, oversampling);
    const int count = 3000;
    const double inside = 0.5 * (low + high) + 0.3 * (high - low);
    const double outside = inside > 0 ? inside - 0.3 : inside + 0.3;  // well beyond every skirt
    const bool whole = high - low >= 1.0;
    const std::vector<Complex32f> run = tones(count, {{inside, 1.0}, {outside, whole ? 0.0 : 0.8}}, 0.0, 1);
    RunSpectrum spectrum;
    spectrum.transform(run.data(), count);
    const BandSignal band = spectrum.band(low, high, oversampling);
    QCOMPARE(qint64(band.samples.size()), qint64(std::ceil(count / band.step)));
    // Away from the run's ends (where the padding's edge rings), the band signal is the inside
    // tone moved down by the band's centre, at one sample per step of the run.
    double worst = 0;
    for (size_t m = band.samples.size() / 5; m < band.samples.size() * 4 / 5; ++m) {
        const double n = double(m) * band.step;
        const std::complex<double> got(band.samples[m].re, band.samples[m].im);
        const std::complex<double> expected = std::polar(1.0, 2 * pi * (inside - band.centre) * n);
        worst = std::max(worst, std::abs(got - expected));
    }
    QVERIFY2(worst < 0.02, qPrintable(QString::number(worst)));
}

void TestBurstSpectrum::reusedBuffersChangeNoEstimate()
{
    // Bands of several lengths and kinds in turn through one workspace, against a fresh one each.
    const std::vector<std::vector<Complex32f>> bands = {
        tones(2000, {{0.01, 1.0}}, 0.05, 2),                 // a carrier
        tones(300, {{0.05, 1.0}, {-0.05, 1.0}}, 0.3, 3),     // two lines, noisy
        tones(1200, {{0.0, 0.0}}, 0.5, 4),                   // noise
        tones(700, {{0.02, 1.0}}, 0.1, 5),                   // a carrier, shorter than the first
        keyed(3000, 0.03, 0.03, 40, 0.05, 6),                 // on-off keyed
        keyed(900, 0.06, -0.06, 25, 0.05, 7),                 // two tones, keyed by frequency
        keyed(2500, 0.02, -0.02, 60, 0.05, 8),                // the same, longer
    };
    ModulationWorkspace work;
    for (const std::vector<Complex32f> &band : bands) {
        const ModulationEstimate reused = estimateModulation(band, 0.01, 2.0, work);
        const ModulationEstimate fresh = estimateModulation(band, 0.01, 2.0);
        QCOMPARE(int(reused.modulation), int(fresh.modulation));
        QCOMPARE(std::isnan(reused.element), std::isnan(fresh.element));
        if (!std::isnan(fresh.element))
            QCOMPARE(reused.element, fresh.element);
    }
    QCOMPARE(int(estimateModulation(bands[0], 0.01, 2.0, work).modulation), int(Modulation::Cw));
    QCOMPARE(int(estimateModulation(bands[4], 0.01, 2.0, work).modulation), int(Modulation::Ook));
    QCOMPARE(int(estimateModulation(bands[5], 0.01, 2.0, work).modulation), int(Modulation::Fsk));
    // A band signal into a buffer that held a longer one is the fresh one.
    RunSpectrum spectrum;
    spectrum.transform(bands[6].data(), qint64(bands[6].size()));
    BandSignal into;
    spectrum.band(-0.4, 0.4, 4.0, into);
    spectrum.band(0.01, 0.03, 2.0, into);
    const BandSignal fresh = spectrum.band(0.01, 0.03, 2.0);
    QCOMPARE(into.samples.size(), fresh.samples.size());
    QVERIFY(std::equal(into.samples.begin(), into.samples.end(), fresh.samples.begin(),
                       [](const Complex32f &a, const Complex32f &b) { return a.re == b.re && a.im == b.im; }));
    QCOMPARE(into.step, fresh.step);
    QCOMPARE(into.centre, fresh.centre);
}

void TestBurstSpectrum::ranksAreThoseOfAFullSort_data()
{
    QTest::addColumn<std::vector<float>>("values");
    TestBursts::Random random(11);
    auto uniform = [&](int n, double low, double high) {
        std::vector<float> v(static_cast<size_t>(n));
        for (float &x : v)
            x = float(random.uniform(low, high));
        return v;
    };
    std::vector<float> clusters = uniform(4000, 0.0, 0.3);  // noise and a keyed level, as amplitudes are
    for (size_t i = 0; i < clusters.size(); i += 3)
        clusters[i] += 5.0f;
    std::vector<float> spread = uniform(3000, -1.0, 1.0);  // many exponents, both signs
    for (size_t i = 0; i < spread.size(); ++i)
        spread[i] = std::ldexp(spread[i], int(i % 60) - 30);
    QTest::newRow("phase steps") << uniform(5000, -3.2, 3.2);
    QTest::newRow("two clusters") << clusters;
    QTest::newRow("many exponents") << spread;
    QTest::newRow("one value") << std::vector<float>{2.5f};
    QTest::newRow("two values") << std::vector<float>{3.0f, -1.0f};
    QTest::newRow("three values") << std::vector<float>{0.5f, 0.25f, 0.75f};
    QTest::newRow("equal") << std::vector<float>(100, 1.75f);
    QTest::newRow("one bucket, neighbours") << std::vector<float>{1.0f, std::nextafter(1.0f, 2.0f), 1.0f, 1.1f, 1.05f, 1.0f, 1.2f, 1.15f};
    QTest::newRow("signed zeros, tiny and infinite") << std::vector<float>{0.0f, -0.0f, 1e-40f, -1e-40f,
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0.0f, -0.0f, 7.0f, -7.0f};
}

void TestBurstSpectrum::ranksAreThoseOfAFullSort()
{
    QFETCH(std::vector<float>, values);
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = values.size();
    const std::pair<size_t, size_t> rankPairs[] = {{n / 4, n * 3 / 4}, {0, n - 1}, {n / 2, n / 2}, {n - 1, n - 1}};
    std::vector<quint32> room(7, 123u);  // left over from before: must not matter
    for (const auto &[lowRank, highRank] : rankPairs) {
        float low = -1, high = -1;
        floatsOfRanks(values.data(), n, lowRank, highRank, low, high, room);
        QVERIFY2(low == sorted[lowRank] && high == sorted[highRank],
                 qPrintable(QStringLiteral("ranks %1, %2: %3, %4; sorted %5, %6").arg(lowRank).arg(highRank)
                                .arg(double(low)).arg(double(high)).arg(double(sorted[lowRank])).arg(double(sorted[highRank]))));
    }
}

QTEST_GUILESS_MAIN(TestBurstSpectrum)
#include "test_burst_spectrum.moc"
