#pragma once

// Recordings of single keyed bursts in white noise, each with its true start, length, centre and
// symbol rate: the cases the burst detector's tests and benchmark are built from. One fixed-seed
// generator of our own, so a seed gives the same samples on every machine.
//
// A burst is random symbols keyed at a symbol rate: on-off (a one is the carrier, a zero nothing),
// two frequencies either side of its centre (continuous phase), two phases (0 or π), or an
// unmodulated carrier. Its first and last symbols are ones, so it begins and ends where it is
// said to. Its SNR is its power while on against the noise in the band of twice its symbol rate
// (for frequency keying, twice the rate plus the tones' distance), as a narrowband receiver would
// see it; an unmodulated carrier takes a band of 1 kHz.

#include "packetrecording.h"

#include <QByteArray>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace TestBursts {

using Sample = std::complex<double>;
using PacketRecording::Random;
constexpr double TwoPi = 6.283185307179586476925;

enum class Keying { Ook, Fsk, Psk, Cw };

struct Shape
{
    Keying keying = Keying::Ook;
    qint64 start = 0;           // first sample; the burst may begin before the recording
    qint64 length = 0;          // samples
    double offsetHz = 0;        // centre, relative to the capture centre
    double symbolRate = 1000;   // symbols per second
    double deviationHz = 0;     // fsk: each tone's distance from the centre
    double snrDb = 20;
    std::uint64_t seed = 1;

    double referenceBandwidth() const
    {
        switch (keying) {
        case Keying::Fsk: return 2 * symbolRate + 2 * deviationHz;
        case Keying::Cw: return 1000.0;
        default: return 2 * symbolRate;
        }
    }
};

// White complex Gaussian noise of the given power per sample.
inline QVector<Sample> noise(qint64 count, double power, std::uint64_t seed)
{
    Random random(seed);
    const double sigma = std::sqrt(power / 2);
    QVector<Sample> samples(static_cast<int>(count));
    for (Sample &s : samples)
        s = Sample(sigma * random.gaussian(), sigma * random.gaussian());
    return samples;
}

// Adds the burst to samples (noise of noisePower per sample) at sampleRate.
inline void addBurst(QVector<Sample> &samples, const Shape &shape, double sampleRate, double noisePower)
{
    Random random(shape.seed * 7919 + 17);
    const double amplitude =
        std::sqrt(noisePower * shape.referenceBandwidth() / sampleRate * std::pow(10.0, shape.snrDb / 10));
    const double samplesPerSymbol = sampleRate / shape.symbolRate;
    const qint64 symbols = std::max<qint64>(1, qint64(std::ceil(double(shape.length) / samplesPerSymbol)));
    double phase = random.uniform(0, TwoPi);
    qint64 symbol = -1;
    int bit = 1;
    for (qint64 k = 0; k < shape.length; ++k) {
        const qint64 s = qint64(double(k) / samplesPerSymbol);
        if (s != symbol) {
            symbol = s;
            bit = (s == 0 || s == symbols - 1) ? 1 : int(random.next() >> 63);
        }
        double frequency = shape.offsetHz;
        double level = 1.0;
        double turn = 0.0;
        switch (shape.keying) {
        case Keying::Ook: level = bit; break;
        case Keying::Fsk: frequency += bit ? shape.deviationHz : -shape.deviationHz; break;
        case Keying::Psk: turn = bit ? 0.0 : TwoPi / 2; break;
        case Keying::Cw: break;
        }
        phase += TwoPi * frequency / sampleRate;
        const qint64 i = shape.start + k;
        if (i >= 0 && i < samples.size())
            samples[int(i)] += amplitude * level * std::polar(1.0, phase + turn);
    }
}

// A busy slice: one burst in every `spacing` samples of samples, starting within startSpread of
// it, of random keying, 1000 to 1000 + lengthSpread samples, anywhere within ±400 kHz, 300 Bd to
// 50 kBd, lowestSnrDb to 30 dB. seed: the bursts made so far, carried from slice to slice.
inline void addRandomBursts(QVector<Sample> &samples, Random &random, qint64 spacing, int startSpread, int lengthSpread,
                            double lowestSnrDb, double sampleRate, double noisePower, std::uint64_t &seed)
{
    for (qint64 b = 0; b + spacing <= samples.size(); b += spacing) {
        Shape shape;
        shape.keying = Keying(random.below(4));
        shape.start = b + random.below(startSpread);
        shape.length = 1000 + random.below(lengthSpread);
        shape.offsetHz = random.uniform(-400000, 400000);
        shape.symbolRate = random.uniform(300, 50000);
        shape.deviationHz = shape.symbolRate;
        shape.snrDb = random.uniform(lowestSnrDb, 30);
        shape.seed = ++seed;
        addBurst(samples, shape, sampleRate, noisePower);
    }
}

// Samples as interleaved little-endian 16-bit, float or unsigned 8-bit components, times gain
// (clamped to the integer formats' range).
inline QByteArray toCs16(const QVector<Sample> &samples, double gain = 1.0)
{
    return PacketRecording::toInt16(samples, gain);
}

inline QByteArray toCf32(const QVector<Sample> &samples, double gain = 1.0)
{
    QByteArray bytes(samples.size() * 8, '\0');
    for (int k = 0; k < samples.size(); ++k) {
        const float pair[2] = {float(samples[k].real() * gain), float(samples[k].imag() * gain)};
        std::memcpy(bytes.data() + 8 * k, pair, sizeof pair);
    }
    return bytes;
}

inline QByteArray toCu8(const QVector<Sample> &samples, double gain = 1.0)
{
    QByteArray bytes(samples.size() * 2, '\0');
    // floor(128 + v) - 127.5 is v rounded to a half-integer, with no bias once v spreads over a few steps.
    auto put = [](double v) { return char(std::clamp(std::floor(128.0 + v), 0.0, 255.0)); };
    for (int k = 0; k < samples.size(); ++k) {
        bytes[2 * k] = put(samples[k].real() * gain);
        bytes[2 * k + 1] = put(samples[k].imag() * gain);
    }
    return bytes;
}

}  // namespace TestBursts
