#pragma once

// Recordings of on-off keyed (OOK) or two-tone (2-FSK) packets that all begin with the same
// preamble, and the true start of every packet: the data the preamble search is measured on.
// Everything comes from one fixed-seed generator of our own, so a seed gives the same samples
// on every machine and with every standard library.
//
// A packet is the preamble followed by random data keyed the same way, at a level 10 to 30 dB
// above the noise (so packet levels vary over 20 dB), with a random carrier phase and, when
// asked, a frequency offset of up to ±0.5 % of the rate. Packets are followed by a gap at
// least as long as themselves (a duty cycle of at most 50 %) and never shorter than 1100
// samples, the search's grouping gap with room to spare. The first packet may begin before the
// recording and the last may run past its end.

#include <QByteArray>
#include <QString>
#include <QTextStream>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

namespace PacketRecording {

using Sample = std::complex<double>;
constexpr double TwoPi = 6.283185307179586476925;
constexpr int SamplesPerChip = 8;
// Cycles per sample either side of the carrier: a modulation index of 0.8. At an index of exactly
// 1 the phase at every chip boundary is a multiple of π whatever the data, so data correlates
// with the preamble per tone like on-off keying does; real transmitters are rarely that exact.
constexpr double FskDeviation = 0.05;
constexpr double NoiseSigma = 100.0;       // per component
constexpr double PreambleFileAmplitude = 8000.0;
constexpr double MaxOffset = 0.005;        // cycles per sample

enum class Keying { Ook, Fsk };

// xorshift64*: small, fast and identical everywhere.
class Random
{
public:
    explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return int(next() % std::uint64_t(n)); }
    double gaussian()
    {
        double u1 = uniform();
        while (u1 <= 1e-300)
            u1 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(TwoPi * uniform());
    }

private:
    std::uint64_t state;
};

struct Packet
{
    qint64 start = 0;      // first sample of the preamble; may be negative
    int length = 0;        // samples, preamble included
    double snrDb = 0;
    double offset = 0;     // cycles per sample
    bool whole = true;     // the preamble lies wholly inside the recording
};

struct Recording
{
    QVector<Sample> samples;
    QVector<Sample> preamble;  // at unit amplitude
    QVector<Packet> packets;
};

// The preamble's chips: alternating ones and zeros for the first quarter (a receiver's
// training pattern), then a fixed pseudo-random sync word.
inline QVector<int> preambleBits(int chips)
{
    Random random(0xC0FFEE);
    QVector<int> bits;
    for (int k = 0; k < chips; ++k)
        bits.append(k < chips / 4 ? (k + 1) % 2 : int(random.next() >> 63));
    return bits;
}

// Keys bits into unit-amplitude samples, continuing the FSK phase across calls.
inline void key(Keying keying, const QVector<int> &bits, QVector<Sample> &out, double &phase)
{
    for (int bit : bits) {
        for (int k = 0; k < SamplesPerChip; ++k) {
            if (keying == Keying::Ook) {
                out.append(bit ? Sample(1, 0) : Sample(0, 0));
            } else {
                phase += TwoPi * (bit ? FskDeviation : -FskDeviation);
                out.append(std::polar(1.0, phase));
            }
        }
    }
}

inline Recording generate(std::uint64_t seed, int preambleLength, Keying keying, bool offsets)
{
    Random random(seed);
    Recording rec;
    double phase = 0;
    const QVector<int> bits = preambleBits(preambleLength / SamplesPerChip);
    key(keying, bits, rec.preamble, phase);

    const int count = 20 + random.below(41);
    qint64 position = random.below(3) == 0 ? -qint64(random.below(preambleLength)) : random.below(4000) + 100;
    for (int n = 0; n < count; ++n) {
        Packet packet;
        packet.start = position;
        const int dataChips = (preambleLength + random.below(2 * preambleLength)) / SamplesPerChip;
        packet.length = preambleLength + dataChips * SamplesPerChip;
        packet.snrDb = random.uniform(10, 30);
        packet.offset = offsets ? random.uniform(-MaxOffset, MaxOffset) : 0.0;
        rec.packets.append(packet);
        position += packet.length + std::max<qint64>(1100, qint64(packet.length * random.uniform(1.0, 3.0)));
    }
    // The recording ends inside the last packet one time in three.
    const Packet &last = rec.packets.last();
    const qint64 end = random.below(3) == 0 ? last.start + random.below(last.length)
                                            : last.start + last.length + 500 + random.below(3000);
    rec.samples.resize(int(end));
    for (Sample &s : rec.samples)
        s = Sample(NoiseSigma * random.gaussian(), NoiseSigma * random.gaussian());

    const double noisePower = 2 * NoiseSigma * NoiseSigma;
    for (Packet &packet : rec.packets) {
        QVector<int> data;
        for (int k = 0; k < (packet.length - preambleLength) / SamplesPerChip; ++k)
            data.append(int(random.next() >> 63));
        QVector<Sample> wave;
        double keyPhase = 0;
        key(keying, bits, wave, keyPhase);
        key(keying, data, wave, keyPhase);
        const double amplitude = std::sqrt(noisePower * std::pow(10.0, packet.snrDb / 10));
        const double carrier = random.uniform(0, TwoPi);
        for (int k = 0; k < wave.size(); ++k) {
            const qint64 i = packet.start + k;
            if (i >= 0 && i < rec.samples.size())
                rec.samples[int(i)] += amplitude * wave[k] * std::polar(1.0, carrier + TwoPi * packet.offset * k);
        }
        packet.whole = packet.start >= 0 && packet.start + preambleLength <= rec.samples.size();
    }
    return rec;
}

inline QByteArray toInt16(const QVector<Sample> &samples, double gain = 1.0)
{
    QByteArray bytes(samples.size() * 4, '\0');
    auto put = [&](int at, double v) {
        const auto i = qint16(std::clamp(std::lround(v * gain), -32768L, 32767L));
        bytes[at] = char(quint16(i) & 0xff);
        bytes[at + 1] = char(quint16(i) >> 8);
    };
    for (int k = 0; k < samples.size(); ++k) {
        put(4 * k, samples[k].real());
        put(4 * k + 2, samples[k].imag());
    }
    return bytes;
}

// One line per packet: start,length,snr_db,offset,whole.
inline QString truthCsv(const Recording &rec)
{
    QString text;
    QTextStream out(&text);
    out << "start,length,snr_db,offset,whole\n";
    for (const Packet &p : rec.packets)
        out << p.start << ',' << p.length << ',' << QString::number(p.snrDb, 'f', 2) << ','
            << QString::number(p.offset, 'f', 6) << ',' << (p.whole ? 1 : 0) << '\n';
    return text;
}

}  // namespace PacketRecording
