// Writes the demo set into the folder given as the only argument (default: ./demo).
// The output is the same on every run: all randomness comes from one fixed-seed generator
// of our own, so the files do not depend on the standard library's distributions.
#include "demolayout.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTextStream>
#include <QVector>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>

namespace {

using Sample = std::complex<double>;
// 2π to the full precision of a double, shared by every phase computation below.
constexpr double TwoPi = 6.283185307179586476925;

// xorshift64*: small, fast and identical everywhere.
class Random {
public:
    // An all-zero xorshift state stays zero forever, so seed 0 is replaced by 1.
    explicit Random(std::uint64_t seed) : state(seed ? seed : 1) {}
    std::uint64_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    // Keeps the top 53 bits and scales by 2^-53, which fills a double's mantissa and yields values
    // from 0 up to but excluding 1.
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    // Box–Muller transform: each pair of uniforms gives two normal values. The sine one is kept
    // for the next call, and u1 is kept above zero so the log stays finite.
    double gaussian()
    {
        if (haveSpare) {
            haveSpare = false;
            return spare;
        }
        double u1 = uniform();
        while (u1 <= 1e-300)
            u1 = uniform();
        const double u2 = uniform();
        const double r = std::sqrt(-2.0 * std::log(u1));
        spare = r * std::sin(TwoPi * u2);
        haveSpare = true;
        return r * std::cos(TwoPi * u2);
    }

private:
    std::uint64_t state;
    double spare = 0;
    bool haveSpare = false;
};

// Each chip is one of four QPSK points at 45° plus a multiple of 90°, held for SamplesPerChip
// samples. Each chip draws once from the shared generator, so the order of calls in main fixes
// every output file.
QVector<Sample> makePreamble(Random &random)
{
    using namespace DemoLayout;
    QVector<Sample> preamble;
    preamble.reserve(PreambleLength);
    for (int chip = 0; chip < PreambleChips; ++chip) {
        // The top two bits give a quadrant from 0 to 3.
        const int quadrant = int(random.next() >> 62);
        const Sample value = std::polar(PreambleAmplitude, TwoPi / 8 + quadrant * TwoPi / 4);
        for (int i = 0; i < SamplesPerChip; ++i)
            preamble.append(value);
    }
    return preamble;
}

// The FSK tones sit at +/- fs/4, where every run of four samples sums to zero. The preamble's
// chips are four samples long, so the data hardly correlates with the preamble at any lag and
// the search sees one clean peak per burst.
void addBurst(QVector<Sample> &signal, int start, const QVector<Sample> &preamble, Random &random)
{
    using namespace DemoLayout;
    // Adds on top of the noise already in signal. The caller must pick a start at which the
    // preamble and data both fit inside signal.
    for (int i = 0; i < PreambleLength; ++i)
        signal[start + i] += preamble[i];
    double phase = 0;
    int tone = 1;
    for (int i = 0; i < DataLength; ++i) {
        // A new random tone sign is drawn at the first sample of each data symbol.
        if (i % DataSymbolLength == 0)
            tone = (random.next() >> 63) ? 1 : -1;
        signal[start + PreambleLength + i] += std::polar(DataAmplitude, phase);
        // The phase carries over across symbols, so the tone changes without a phase jump. fmod
        // keeps the accumulated phase within one turn.
        phase = std::fmod(phase + tone * TwoPi * DataToneHz / SampleRate, TwoPi);
    }
}

QVector<Sample> makeRecording(int length, double carrierHz, Random &random)
{
    using namespace DemoLayout;
    QVector<Sample> signal(length);
    for (int k = 0; k < length; ++k) {
        const double phase = std::fmod(TwoPi * carrierHz * k / SampleRate, TwoPi);
        signal[k] = std::polar(CarrierAmplitude, phase)
                    + Sample(NoiseSigma * random.gaussian(), NoiseSigma * random.gaussian());
    }
    return signal;
}

qint16 toInt16(double value)
{
    // Rounds, then clamps to ±32767, so −32768 is never written and the range stays symmetric.
    const double rounded = std::lround(value);
    return qint16(qBound(-32767.0, rounded, 32767.0));
}

bool writeInt16IQ(const QString &path, const QVector<Sample> &signal)
{
    QByteArray bytes;
    bytes.reserve(signal.size() * 4);
    for (const Sample &s : signal) {
        for (qint16 part : {toInt16(s.real()), toInt16(s.imag())}) {
            const quint16 u = quint16(part);
            bytes.append(char(u & 0xff));
            bytes.append(char(u >> 8));
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// Writes one line per marker, "start colour label". The start is looked up in BurstStarts by the
// marker's burst index.
bool writeMarkers(const QString &path)
{
    using namespace DemoLayout;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    for (const Marker &m : MarkedBursts)
        out << BurstStarts[m.burst] << ' ' << m.color << ' ' << m.label << '\n';
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace DemoLayout;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("demo");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "make_demo: cannot create %s\n", qPrintable(folder));
        return 1;
    }

    // Draw order is preamble, demo noise, demo bursts, demo2 noise, then the demo2 burst.
    // Reordering these calls changes every file.
    Random random(Seed);
    const QVector<Sample> preamble = makePreamble(random);

    QVector<Sample> demo = makeRecording(SampleCount, CarrierHz, random);
    for (int start : BurstStarts)
        addBurst(demo, start, preamble, random);

    QVector<Sample> demo2 = makeRecording(Demo2SampleCount, Demo2CarrierHz, random);
    // demo2 reuses the same preamble, so preamble.pre matches bursts in both recordings.
    addBurst(demo2, Demo2BurstStart, preamble, random);

    // The && chain stops at the first failed write, and main then reports the whole set as failed.
    const bool ok = writeInt16IQ(folder + QStringLiteral("/demo.sgn"), demo)
                    && writeInt16IQ(folder + QStringLiteral("/demo2.sgn"), demo2)
                    && writeInt16IQ(folder + QStringLiteral("/preamble.pre"), preamble)
                    && writeMarkers(folder + QStringLiteral("/demo.pos"));
    if (!ok) {
        std::fprintf(stderr, "make_demo: cannot write the demo set into %s\n", qPrintable(folder));
        return 1;
    }
    return 0;
}
