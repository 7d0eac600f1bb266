// Links: Qt5::Core
// The generated burst recordings, read back from their bytes and checked against their truth with
// measurements written here: the same seed gives the same bytes; each burst's span, power,
// carrier and bits are what the truth says (the bits by a plain demodulator of each keying);
// the SNR follows its definition from the measured noise; the transform and the 99 % band agree
// with a direct DFT and with signals whose band is known.
#include "burstfile.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <complex>
#include <cstring>

namespace {

using Complex = std::complex<double>;

struct Generated
{
    QByteArray bytes;
    QJsonObject truth;
    QVector<Complex> samples;  // decoded from the bytes
};

QVector<Complex> decode(const QByteArray &bytes, BurstFile::Format format)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    QVector<Complex> out;
    switch (format) {
    case BurstFile::Format::Cu8:
        out.resize(bytes.size() / 2);
        for (int k = 0; k < out.size(); ++k)
            out[k] = Complex((p[2 * k] - 127.5) / 127, (p[2 * k + 1] - 127.5) / 127);
        break;
    case BurstFile::Format::Cf32:
        out.resize(bytes.size() / 8);
        for (int k = 0; k < out.size(); ++k) {
            float re, im;
            std::memcpy(&re, p + 8 * k, 4);  // little-endian machines only, as the build targets
            std::memcpy(&im, p + 8 * k + 4, 4);
            out[k] = Complex(re, im);
        }
        break;
    default: break;
    }
    return out;
}

Generated generate(const BurstScene::Settings &given, BurstFile::Format format)
{
    BurstScene::Settings settings = given;
    settings.quantStep = BurstFile::quantStep(format);
    const BurstScene::Scene scene = BurstScene::generate(settings);
    Generated g;
    QBuffer buffer(&g.bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!BurstFile::writeSamples(scene, format, buffer))
        return g;
    g.truth = QJsonDocument::fromJson(BurstFile::truthJson(scene, format, QStringLiteral("r"), QStringLiteral("r"))).object();
    g.samples = decode(g.bytes, format);
    return g;
}

BurstScene::Settings quietSettings(const QString &scenario, quint64 seed)
{
    BurstScene::Settings s;
    s.scenario = scenario;
    s.sampleRate = 250e3;
    s.samples = 750000;
    s.count = scenario == QLatin1String("survey") ? 45 : 30;
    s.devices = 8;
    s.seed = seed;
    s.noiseInSamples = false;  // every sample is the bursts'
    return s;
}

QVector<QJsonObject> bursts(const QJsonObject &truth)
{
    QVector<QJsonObject> out;
    for (const QJsonValue &v : truth.value(QStringLiteral("bursts")).toArray())
        out.append(v.toObject());
    return out;
}

qint64 integer(const QJsonObject &o, const char *key) { return qint64(o.value(QLatin1String(key)).toDouble()); }
double number(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toDouble(); }
QString text(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toString(); }

// Whether another burst shares any of this one's time (ramps included, a millisecond each side).
bool alone(const QJsonObject &b, const QVector<QJsonObject> &all, double fs)
{
    const double rate = number(b, "symbol_rate");
    const qint64 margin = qint64(1e-3 * fs) + (rate > 0 ? qint64(fs / rate) : 0);
    for (const QJsonObject &o : all) {
        if (o == b)
            continue;
        if (integer(o, "full_start") < integer(b, "full_start") + integer(b, "full_samples") + margin
            && integer(b, "full_start") < integer(o, "full_start") + integer(o, "full_samples") + margin)
            return false;
    }
    return true;
}

// Whether samples [from, to) lie inside the recording and outside every burst's waveform.
bool clear(qint64 from, qint64 to, const QVector<QJsonObject> &all, const QJsonObject &except)
{
    if (from < 0)
        return false;
    for (const QJsonObject &o : all) {
        if (o == except)
            continue;
        const qint64 ramp = 500;  // 2 ms: more than any burst's ramp
        if (from < integer(o, "full_start") + integer(o, "full_samples") + ramp && integer(o, "full_start") - ramp < to)
            return false;
    }
    return true;
}

// ---- a plain demodulator per keying, from the samples alone and the truth's rate and carrier ----

struct Run
{
    bool on;
    int elements;
};

// The on and off runs of the envelope over the burst's span, in whole elements.
QVector<Run> envelopeRuns(const QVector<Complex> &x, qint64 start, qint64 count, double elementSamples)
{
    double peak = 0;
    for (qint64 n = start; n < start + count; ++n)
        peak = std::max(peak, std::abs(x[int(n)]));
    QVector<Run> runs;
    qint64 runStart = start;
    bool state = std::abs(x[int(start)]) > peak / 2;
    for (qint64 n = start + 1; n <= start + count; ++n) {
        const bool on = n < start + count && std::abs(x[int(n)]) > peak / 2;
        if (n == start + count || on != state) {
            const int elements = int(std::lround(double(n - runStart) / elementSamples));
            if (elements > 0 && !runs.isEmpty() && runs.last().on == state)
                runs.last().elements += elements;
            else if (elements > 0)  // a sample or two on the 50 % point is no run
                runs.append(Run{state, elements});
            runStart = n;
            state = on;
        }
    }
    return runs;
}

// Splits runs into rows at the (rows - 1) longest gaps.
QVector<QVector<Run>> splitRows(const QVector<Run> &runs, int rows)
{
    QVector<int> gaps;
    for (int i = 0; i < runs.size(); ++i)
        if (!runs[i].on)
            gaps.append(i);
    std::stable_sort(gaps.begin(), gaps.end(), [&](int a, int b) { return runs[a].elements > runs[b].elements; });
    QSet<int> resets;
    for (int i = 0; i < rows - 1 && i < gaps.size(); ++i)
        resets.insert(gaps[i]);
    QVector<QVector<Run>> out(1);
    for (int i = 0; i < runs.size(); ++i) {
        if (resets.contains(i))
            out.append(QVector<Run>());
        else
            out.last().append(runs[i]);
    }
    return out;
}

QString levelsOf(const QVector<Run> &row)
{
    QString levels;
    for (const Run &r : row)
        levels += QString(r.elements, QLatin1Char(r.on ? '1' : '0'));
    return levels;
}

// Bits from element levels: NRZ as they are, Manchester by each pair's first half.
QString bitsOfLevels(const QString &levels, const QString &coding)
{
    if (coding != QLatin1String("manchester"))
        return levels;
    QString bits;
    for (int i = 0; i < levels.size(); i += 2)
        bits += levels[i];
    return bits;
}

QString decodeOok(const QVector<Run> &row, const QString &coding, int shortUnits, int longUnits)
{
    QString bits;
    if (coding == QLatin1String("pwm")) {
        for (const Run &r : row)
            if (r.on)
                bits += QLatin1Char(r.elements == longUnits ? '1' : r.elements == 1 ? '0' : '?');
    } else if (coding == QLatin1String("ppm")) {
        for (const Run &r : row)
            if (!r.on)
                bits += QLatin1Char(r.elements == longUnits ? '1' : r.elements == shortUnits ? '0' : '?');
    } else {
        bits = bitsOfLevels(levelsOf(row), coding);
    }
    return bits;
}

// Frequency and phase keying: the element centres' discriminator or phase, the carrier removed.
QString decodeAngle(const QVector<Complex> &x, const QJsonObject &b, double fs)
{
    const double spe = fs / number(b, "symbol_rate");
    const double carrier = number(b, "carrier_hz");
    const qint64 start = integer(b, "start");
    const int elements = int(std::lround(double(integer(b, "samples")) / spe));
    QString levels;
    double previousPhase = 0;
    for (int k = 0; k < elements; ++k) {
        const double centre = double(start) + (k + 0.5) * spe;
        const int from = int(centre - spe / 4);
        const int to = std::max(from + 1, int(centre + spe / 4));
        Complex turn = 0;
        Complex sum = 0;
        for (int n = from; n < to; ++n) {
            const Complex base = x[n] * std::polar(1.0, -2 * M_PI * carrier * n / fs);
            sum += base;
            turn += x[n + 1] * std::conj(x[n]);
        }
        if (text(b, "keying") == QLatin1String("psk")) {
            const double phase = std::arg(sum);
            if (k > 0)
                levels += QLatin1Char(std::cos(phase - previousPhase) < 0 ? '1' : '0');
            previousPhase = phase;
        } else {
            const double hz = std::arg(turn) * fs / (2 * M_PI) - carrier;
            levels += QLatin1Char(hz > 0 ? '1' : '0');
        }
    }
    return text(b, "keying") == QLatin1String("psk") ? levels : bitsOfLevels(levels, text(b, "coding"));
}

QString trimmedZeros(QString bits)
{
    while (bits.endsWith(QLatin1Char('0')))
        bits.chop(1);
    return bits;
}

double mean(const QVector<Complex> &x, qint64 from, qint64 to)
{
    double sum = 0;
    for (qint64 n = from; n < to; ++n)
        sum += std::norm(x[int(n)]);
    return sum / double(std::max<qint64>(1, to - from));
}

// A direct DFT, the reference for the transform.
QVector<Complex> directDft(const QVector<Complex> &x)
{
    QVector<Complex> out(x.size());
    for (int k = 0; k < x.size(); ++k)
        for (int n = 0; n < x.size(); ++n)
            out[k] += x[n] * std::polar(1.0, -2 * M_PI * double(k) * n / x.size());
    return out;
}

}  // namespace

class TestBurstRecordings : public QObject
{
    Q_OBJECT

private slots:
    void sameSeedSameBytesOtherSeedOtherBytes()
    {
        for (const char *scenario : {"mixed", "survey"}) {
            BurstScene::Settings s = quietSettings(QLatin1String(scenario), 7);
            s.noiseInSamples = true;
            s.samples = 300000;
            s.count = 10;
            const Generated a = generate(s, BurstFile::Format::Cu8);
            const Generated b = generate(s, BurstFile::Format::Cu8);
            QCOMPARE(a.bytes.size(), int(2 * s.samples));
            QVERIFY(a.bytes == b.bytes);
            QCOMPARE(a.truth, b.truth);
            QVERIFY(!bursts(a.truth).isEmpty());
            s.seed = 8;
            const Generated c = generate(s, BurstFile::Format::Cu8);
            QVERIFY(a.bytes != c.bytes);
            QVERIFY(a.truth != c.truth);
        }
    }

    // Span, level, carrier and cut flags of every burst, measured on an almost noiseless recording.
    void spanPowerAndCarrierAreInTheSamples()
    {
        for (const char *scenario : {"mixed", "survey"}) {
            BurstScene::Settings s = quietSettings(QLatin1String(scenario), 3);
            s.count = 30;  // few enough for many to stand alone in time
            s.samples = 1000000;
            const Generated g = generate(s, BurstFile::Format::Cf32);
            const double fs = number(g.truth, "sample_rate");
            const qint64 n = integer(g.truth, "samples");
            const QVector<QJsonObject> all = bursts(g.truth);
            QVERIFY(all.size() >= 25);
            // One burst cut by each end, none elsewhere.
            int cutAtStart = 0;
            int cutAtEnd = 0;
            for (const QJsonObject &b : all) {
                cutAtStart += b.value(QStringLiteral("cut")).toBool() && integer(b, "start") == 0;
                cutAtEnd += b.value(QStringLiteral("cut")).toBool() && integer(b, "start") + integer(b, "samples") == n;
            }
            QCOMPARE(cutAtStart, 1);
            QCOMPARE(cutAtEnd, 1);
            int checked = 0;
            for (const QJsonObject &b : all) {
                const qint64 start = integer(b, "start");
                const qint64 end = start + integer(b, "samples");
                QVERIFY(start >= 0 && end <= n && end > start);
                if (b.value(QStringLiteral("cut")).toBool()) {
                    QVERIFY(start == 0 || end == n);
                    continue;
                }
                QVERIFY(start > 0 && end < n);
                if (!alone(b, all, fs))
                    continue;
                ++checked;
                const QString what = QStringLiteral("%1 burst at %2").arg(text(b, "keying")).arg(start);
                // Power over the span as stated (the noise is 30 dB and more below).
                const double power = mean(g.samples, start, end);
                QVERIFY2(std::abs(10 * std::log10(power) - number(b, "power_dbfs")) < 0.1, qPrintable(what + QStringLiteral(" %1 %2 %3 %4").arg(10 * std::log10(power)).arg(number(b, "power_dbfs")).arg(text(b,"coding")).arg(integer(b,"samples"))));
                // The edges at the envelope's 50 % points, to a sample.
                const double half = std::sqrt(std::pow(10.0, number(b, "peak_dbfs") / 10)) / 2;
                qint64 firstAbove = start - qint64(2e-3 * fs);
                while (std::abs(g.samples[int(firstAbove)]) <= half)
                    ++firstAbove;
                qint64 lastAbove = end + qint64(2e-3 * fs);
                while (std::abs(g.samples[int(lastAbove)]) <= half)
                    --lastAbove;
                QVERIFY2(std::abs(firstAbove - start) <= 1 && std::abs(lastAbove + 1 - end) <= 1,
                         qPrintable(what + QStringLiteral(": %1 to %2").arg(firstAbove).arg(lastAbove + 1)));
                // The carrier: the spectrum's centroid for symmetric keyings, the tones' midpoint for FSK.
                const double bandwidth = number(b, "bandwidth_hz");
                double carrier = 0;
                if (text(b, "modulation") == QLatin1String("fsk")) {
                    QVector<double> hz;
                    for (qint64 i = start; i + 1 < end; ++i)
                        if (std::abs(g.samples[int(i)]) > half * 1.6)
                            hz.append(std::arg(g.samples[int(i + 1)] * std::conj(g.samples[int(i)])) * fs / (2 * M_PI));
                    std::sort(hz.begin(), hz.end());
                    carrier = (hz[hz.size() / 50] + hz[hz.size() - 1 - hz.size() / 50]) / 2;
                } else {
                    Complex turn = 0;
                    for (qint64 i = start; i + 1 < end; ++i)
                        turn += g.samples[int(i + 1)] * std::conj(g.samples[int(i)]);
                    carrier = std::arg(turn) * fs / (2 * M_PI);
                }
                const double tolerance = std::max(0.02 * bandwidth, 200.0);
                QVERIFY2(std::abs(carrier - number(b, "carrier_hz")) < tolerance,
                         qPrintable(what + QStringLiteral(": carrier %1, measured %2").arg(number(b, "carrier_hz")).arg(carrier)));
                // The band's centre is the carrier's for symmetric keyings; for FSK it follows the
                // balance of the tones in the data.
                const bool tones = text(b, "modulation") == QLatin1String("fsk");
                QVERIFY2(std::abs(number(b, "offset_hz") - number(b, "carrier_hz")) < (tones ? 0.1 * bandwidth : tolerance),
                         qPrintable(what));
                QVERIFY(number(b, "band_low_hz") < number(b, "carrier_hz") && number(b, "carrier_hz") < number(b, "band_high_hz"));
                QVERIFY(number(b, "band_low_hz") > -fs / 2 && number(b, "band_high_hz") < fs / 2);
            }
            QVERIFY2(checked >= 5, qPrintable(QString::number(checked)));
        }
    }

    // The bits of every isolated burst, demodulated from the samples, are its truth's rows.
    void bitsAreInTheSamples()
    {
        QSet<QString> covered;
        for (const char *scenario : {"mixed", "survey"}) {
            for (quint64 seed : {1, 2, 3}) {
                const Generated g = generate(quietSettings(QLatin1String(scenario), seed), BurstFile::Format::Cf32);
                const double fs = number(g.truth, "sample_rate");
                const QVector<QJsonObject> all = bursts(g.truth);
                for (const QJsonObject &b : all) {
                    const QStringList rows = b.value(QStringLiteral("rows")).toVariant().toStringList();
                    const QString keying = text(b, "keying");
                    const QString coding = text(b, "coding");
                    if (keying == QLatin1String("cw")) {
                        QVERIFY(rows.isEmpty());
                        continue;
                    }
                    if (b.value(QStringLiteral("cut")).toBool() || !alone(b, all, fs))
                        continue;
                    const QString what = QStringLiteral("%1/%2 at %3, seed %4").arg(keying, coding).arg(integer(b, "start")).arg(seed);
                    const double spe = fs / number(b, "symbol_rate");
                    QVERIFY(!rows.isEmpty());
                    if (keying == QLatin1String("ook")) {
                        const double element = number(b, "element_us");
                        const int shortUnits = int(std::lround(number(b, "short_us") / element));
                        const int longUnits = int(std::lround(number(b, "long_us") / element));
                        const QVector<QVector<Run>> found =
                            splitRows(envelopeRuns(g.samples, integer(b, "start"), integer(b, "samples"), spe), rows.size());
                        QCOMPARE(found.size(), rows.size());
                        for (int r = 0; r < rows.size(); ++r) {
                            const QString bits = decodeOok(found[r], coding, shortUnits, longUnits);
                            // NRZ and Manchester rows lose the trailing off time their last bits end in.
                            if (coding == QLatin1String("nrz"))
                                QVERIFY2(bits == trimmedZeros(rows[r]), qPrintable(what));
                            else if (coding == QLatin1String("manchester"))
                                QVERIFY2(bits == rows[r] || (rows[r].endsWith(QLatin1Char('1')) && bits == rows[r].chopped(1) + "1"),
                                         qPrintable(what + QStringLiteral("\n%1\n%2").arg(bits, rows[r])));
                            else
                                QVERIFY2(bits == rows[r], qPrintable(what + QStringLiteral("\n%1\n%2").arg(bits, rows[r])));
                        }
                    } else if (rows.size() == 1) {
                        const QString bits = decodeAngle(g.samples, b, fs);
                        QVERIFY2(bits == rows.first(), qPrintable(what + QStringLiteral("\n%1\n%2").arg(bits, rows.first())));
                    } else {
                        continue;  // repeated FSK rows: the gap between them is checked as OOK is
                    }
                    covered.insert(keying + QLatin1Char('/') + coding);
                }
            }
        }
        for (const char *expected : {"ook/nrz", "ook/manchester", "ook/pwm", "ook/ppm", "fsk/nrz", "fsk/manchester",
                                     "gfsk/nrz", "psk/nrz"})
            QVERIFY2(covered.contains(QLatin1String(expected)), expected);
    }

    // With the real noise floor: the noise where each burst lies, the burst's power above it, and
    // the SNR from both over the stated bandwidth.
    void snrFollowsFromTheMeasuredNoise()
    {
        BurstScene::Settings s = quietSettings(QStringLiteral("mixed"), 5);
        s.noiseInSamples = true;
        s.count = 24;
        s.samples = 4000000;
        for (BurstFile::Format format : {BurstFile::Format::Cf32, BurstFile::Format::Cu8}) {
            const Generated g = generate(s, format);
            const double fs = number(g.truth, "sample_rate");
            const QVector<QJsonObject> all = bursts(g.truth);
            int checked = 0;
            for (const QJsonObject &b : all) {
                const double bandwidth = number(b, "noise_bandwidth_hz");
                QVERIFY(std::abs(bandwidth - std::max(number(b, "bandwidth_hz"), fs / 1024)) < 0.1);
                const double snr = number(b, "power_dbfs") - number(b, "noise_dbfs") - 10 * std::log10(bandwidth / fs);
                QVERIFY(std::abs(snr - number(b, "snr_db")) < 0.01);
                QVERIFY(number(b, "snr_db") >= 6 && number(b, "snr_db") <= 30);
                if (b.value(QStringLiteral("cut")).toBool() || !alone(b, all, fs))
                    continue;
                // Noise: as much time before the burst as after it, clear of every burst, so that
                // the floor's drift cancels to first order.
                const qint64 start = integer(b, "full_start");
                const qint64 length = integer(b, "full_samples");
                const qint64 gap = qint64(2e-3 * fs);  // past the burst's own ramps
                const qint64 window = 4000;
                if (!clear(start - gap - window, start - gap, all, b) || !clear(start + length + gap, start + length + gap + window, all, b))
                    continue;
                ++checked;
                const double noise = (mean(g.samples, start - gap - window, start - gap)
                                      + mean(g.samples, start + length + gap, start + length + gap + window)) / 2;
                QVERIFY2(std::abs(10 * std::log10(noise) - number(b, "noise_dbfs")) < 0.3,
                         qPrintable(QStringLiteral("%1 against %2").arg(10 * std::log10(noise)).arg(number(b, "noise_dbfs"))));
                const double excess = mean(g.samples, start, start + length) - noise;
                const double power = std::pow(10.0, number(b, "power_dbfs") / 10);
                QVERIFY2(std::abs(excess - power) < 0.05 * power + 5 * noise / std::sqrt(double(std::min(window, length))),
                         qPrintable(QStringLiteral("%1 against %2").arg(excess).arg(power)));
            }
            QVERIFY2(checked >= 5, qPrintable(QString::number(checked)));
        }
    }

    void transformAndBandAgreeWithReferences()
    {
        PacketRecording::Random r(11);
        std::vector<std::complex<double>> x(256);
        QVector<Complex> reference(256);
        for (int i = 0; i < 256; ++i)
            reference[i] = x[size_t(i)] = Complex(r.uniform(-1, 1), r.uniform(-1, 1));
        BurstWaveform::fft(x);
        const QVector<Complex> direct = directDft(reference);
        for (int k = 0; k < 256; ++k)
            QVERIFY(std::abs(x[size_t(k)] - direct[k]) < 1e-9);

        // Bands known beforehand. A tone with a Gaussian envelope of deviation σ (seconds) has a
        // Gaussian power spectrum of deviation 1 / (2√2·πσ), so 99 % of it lies within 2.5758 of
        // those either side; two such tones of equal power put the band's edges at their own
        // 1 % points (2.3263 deviations out); an impulse has every frequency at the same power.
        const double fs = 102400;  // bins of 25 Hz: the 1024 samples padded to 4096
        const double sigma = 20 / fs;
        const double spread = 1 / (2 * std::sqrt(2.0) * M_PI * sigma);
        std::vector<std::complex<float>> tone(1024), pair(1024), impulse(1024);
        for (int n = 0; n < 1024; ++n) {
            const double t = (n - 512) / fs;
            const double envelope = std::exp(-t * t / (2 * sigma * sigma));
            tone[size_t(n)] = std::complex<float>(std::polar(envelope, 2 * M_PI * 10000 * n / fs));
            pair[size_t(n)] = std::complex<float>(std::polar(envelope, 2 * M_PI * -20000 * n / fs) + std::polar(envelope, 2 * M_PI * 30000 * n / fs));
        }
        impulse[0] = 1;
        const double bin = 25;
        const BurstWaveform::Band t = BurstWaveform::occupiedBand(tone, fs);
        QVERIFY(std::abs(t.low - (10000 - 2.5758 * spread)) <= bin);
        QVERIFY(std::abs(t.high - (10000 + 2.5758 * spread)) <= bin);
        const BurstWaveform::Band p = BurstWaveform::occupiedBand(pair, fs);
        QVERIFY(std::abs(p.low - (-20000 - 2.3263 * spread)) <= bin);
        QVERIFY(std::abs(p.high - (30000 + 2.3263 * spread)) <= bin);
        const BurstWaveform::Band f = BurstWaveform::occupiedBand(impulse, fs);
        QVERIFY(std::abs(f.width() - 0.99 * fs) <= 2 * bin);
        QVERIFY(std::abs(f.centre()) <= bin);
    }

    // A survey's devices keep their layout and identity from packet to packet, while counters move.
    void surveyDevicesKeepTheirLayout()
    {
        const Generated g = generate(quietSettings(QStringLiteral("survey"), 4), BurstFile::Format::Cf32);
        const QJsonArray devices = g.truth.value(QStringLiteral("devices")).toArray();
        QCOMPARE(devices.size(), 8);
        QMap<int, QStringList> rowsOf;
        for (const QJsonObject &b : bursts(g.truth)) {
            QVERIFY(b.value(QStringLiteral("device")).isDouble());
            const QStringList rows = b.value(QStringLiteral("rows")).toVariant().toStringList();
            if (!rows.isEmpty())
                rowsOf[b.value(QStringLiteral("device")).toInt()].append(rows.first());
        }
        for (const QJsonValue &v : devices) {
            const QJsonObject d = v.toObject();
            const QStringList rows = rowsOf.value(d.value(QStringLiteral("id")).toInt());
            if (d.value(QStringLiteral("keying")).toString() == QLatin1String("cw"))
                continue;
            QVERIFY(rows.size() >= 2);
            const QJsonObject layout = d.value(QStringLiteral("layout")).toObject();
            const int prefix = layout.value(QStringLiteral("preamble")).toString().size()
                               + layout.value(QStringLiteral("sync")).toString().size() + layout.value(QStringLiteral("id_bits")).toInt();
            QSet<QString> distinct;
            for (const QString &row : rows) {
                QCOMPARE(row.size(), layout.value(QStringLiteral("row_bits")).toInt());
                QCOMPARE(row.left(prefix), rows.first().left(prefix));
                distinct.insert(row);
            }
            QVERIFY(distinct.size() > rows.size() / 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestBurstRecordings)
#include "test_burst_recordings.moc"
