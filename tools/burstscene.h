#pragma once

// A recording's worth of bursts with everything known of them: which transmitter, which bits,
// where in time and frequency, how strong. Two scenarios:
//  - mixed: bursts of every keying and coding at random rates (300 Bd to 100 kBd, at most a
//    tenth of the sample rate), durations (1 to 200 ms, at least 24 elements), frequencies and
//    SNRs (6 to 30 dB), some placed on purpose over another burst's time at another frequency;
//  - survey: 3 to 8 devices, each with its own keying, coding, rate, frequency and packet layout
//    (some sharing a frequency, some sharing keying and rate but not layout), each sending 20 to
//    200 packets whose counter and reading change from packet to packet.
// In both, one burst is cut by the recording's start and one by its end (unless asked not to),
// the noise floor drifts slowly, and bursts that share frequencies keep apart in time.
//
// SNR: the burst's mean power over its span (off times of on-off keying included) against the
// noise power in its occupied bandwidth (the band holding 99 % of its power, taken as at least
// 1/1024 of the sample rate, one bin of a 1024-point frame), the noise being the floor at the
// burst's middle plus the quantisation noise of the sample format.

#include "burstwaveform.h"
#include "packetrecording.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <vector>

namespace BurstScene {

using BurstWaveform::Band;
using BurstWaveform::Coding;
using BurstWaveform::Keying;
using BurstWaveform::Modulation;
using BurstWaveform::Waveform;
using PacketRecording::Random;
constexpr double TwoPi = BurstWaveform::TwoPi;

struct Settings
{
    QString scenario = QStringLiteral("mixed");
    double sampleRate = 1e6;
    double centreHz = 433.92e6;
    qint64 samples = 4000000;
    int count = 0;          // bursts (mixed) or packets of all devices (survey); 0: from the duty
    double duty = 0.05;     // share of the recording's time inside bursts when count is 0
    int devices = 0;        // survey: 0 for 3 to 8
    quint64 seed = 1;
    double noiseDbfs = -36; // full-band noise power at the middle of the drift, dB full scale
    double driftDb = 3;     // the floor's slow swing either way
    bool cutStart = true;
    bool cutEnd = true;
    double quantStep = 1.0 / 127;  // one step of the sample format in full-scale units; 0 for float
    bool noiseInSamples = true;    // false: the bursts alone, at the levels the noise gives them
};

// The noise floor: white, its full-band power drifting by two slow sines.
struct NoiseFloor
{
    double baseDbfs = -36;
    double driftDb = 3;
    double period1 = 1, period2 = 1;  // samples
    double phase1 = 0, phase2 = 0;
    double quantPower = 0;            // the format's quantisation noise, full band

    double dbfsAt(double n) const
    {
        return baseDbfs + driftDb * (0.6 * std::sin(TwoPi * n / period1 + phase1) + 0.4 * std::sin(TwoPi * n / period2 + phase2));
    }
    double gaussianPowerAt(double n) const { return std::pow(10.0, dbfsAt(n) / 10); }
    double totalPowerAt(double n) const { return gaussianPowerAt(n) + quantPower; }
};

// A device's packet: preamble, sync word, identity, counter, reading and an 8-bit sum.
struct Layout
{
    QString preamble;
    QString sync;
    int idBits = 0;
    quint32 id = 0;
    int counterBits = 0;
    int readingBits = 0;
    int repeats = 1;
    int bits() const { return preamble.size() + sync.size() + idBits + counterBits + readingBits + 8; }
};

struct Device
{
    int id = 0;
    QString kind;            // what it stands for, e.g. "door bell"
    Keying keying;
    double carrierHz = 0;    // offset from the capture centre
    double snrDb = 15;       // typical; each packet varies about it
    Layout layout;
    quint32 counter = 0;
    int reading = 0;
    int bursts = 0;
};

struct Burst
{
    int device = -1;         // index into the scene's devices, -1 for none
    Keying keying;           // as sent (the rate with this burst's own error)
    QStringList rows;
    double carrierHz = 0;
    double phase = 0;
    Waveform wave;           // at unit on-amplitude, on the carrier
    Band band;               // absolute offsets from the capture centre
    qint64 waveStart = 0;    // recording index of the waveform's first sample
    qint64 fullStart = 0;    // the whole burst's span in the recording, before any cut
    qint64 fullSamples = 0;
    qint64 start = 0;        // the part inside the recording
    qint64 samples = 0;
    bool cut = false;
    double snrDb = 0;
    double amplitude = 0;
    double powerDbfs = 0;    // mean over the span
    double peakDbfs = 0;
    double noiseDbfs = 0;    // full band at the burst's middle, quantisation included
    double noiseBandwidthHz = 0;
    double unitMean = 0;     // the unit waveform's mean and peak power over its span
    double unitPeak = 0;
};

struct Scene
{
    Settings settings;
    NoiseFloor floor;
    QVector<Device> devices;
    std::vector<Burst> bursts;  // in order of start
};

inline double logUniform(Random &r, double lo, double hi) { return std::exp(r.uniform(std::log(lo), std::log(hi))); }

inline QString randomBits(Random &r, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QLatin1Char(r.next() >> 63 ? '1' : '0');
    return s;
}

inline QString alternating(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QLatin1Char(i % 2 ? '0' : '1');
    return s;
}

inline QString binary(quint64 value, int bits)
{
    QString s;
    for (int i = bits - 1; i >= 0; --i)
        s += QLatin1Char((value >> i) & 1 ? '1' : '0');
    return s;
}

// Elements one bit takes on average.
inline double elementsPerBit(const Keying &k)
{
    switch (k.coding) {
    case Coding::Manchester: return 2;
    case Coding::Pwm: return k.pwmLong + 1;
    case Coding::Ppm: return 1 + (k.ppmShortGap + k.ppmLongGap) / 2.0;
    default: return 1;
    }
}

inline double maxSymbolRate(double sampleRate) { return std::min(100e3, sampleRate / 10); }

// The least gap in frequency between bursts that may share time, and the least gap in time
// between bursts that share frequencies (several times the longest gap inside either).
inline double bandGuard(const Burst &a, const Burst &b, double sampleRate)
{
    return std::max(0.01 * sampleRate, 0.1 * std::max(a.band.width(), b.band.width()));
}

inline qint64 timeGuard(const Burst &a, const Burst &b, double sampleRate)
{
    return std::max(qint64(0.02 * sampleRate), 3 * qint64(std::max(a.wave.longestGap, b.wave.longestGap)));
}

inline bool bandsApart(const Burst &a, const Burst &b, double sampleRate)
{
    const double guard = bandGuard(a, b, sampleRate);
    return a.band.high + guard <= b.band.low || b.band.high + guard <= a.band.low;
}

inline bool spansOverlap(const Burst &a, const Burst &b, qint64 margin = 0)
{
    return a.fullStart < b.fullStart + b.fullSamples + margin && b.fullStart < a.fullStart + a.fullSamples + margin;
}

// Sets the burst's level from its SNR and the noise where it lies (its waveform and band made).
inline void setLevel(Burst &b, const Scene &scene)
{
    const double fs = scene.settings.sampleRate;
    const double middle = double(b.fullStart) + double(b.fullSamples) / 2;
    const double noise = scene.floor.totalPowerAt(middle);
    b.noiseDbfs = 10 * std::log10(noise);
    b.noiseBandwidthHz = std::max(b.band.width(), fs / 1024);
    const double power = std::pow(10.0, b.snrDb / 10) * noise / fs * b.noiseBandwidthHz;
    b.amplitude = std::sqrt(power / b.unitMean);
    b.powerDbfs = 10 * std::log10(power);
    b.peakDbfs = 10 * std::log10(b.amplitude * b.amplitude * b.unitPeak);
}

inline double peakAmplitude(const Burst &b) { return b.amplitude * std::sqrt(b.unitPeak); }

// Whether the burst, placed as it is, keeps the scene's rules with every burst placed before.
inline bool fits(const Burst &b, const Scene &scene)
{
    const double fs = scene.settings.sampleRate;
    if (b.band.low < -0.48 * fs || b.band.high > 0.48 * fs)
        return false;
    // Room for the noise's peaks and every burst sounding at once, below full scale.
    double level = peakAmplitude(b) + 5 * std::sqrt(std::pow(10.0, (scene.settings.noiseDbfs + scene.settings.driftDb) / 10) / 2);
    int together = 0;
    for (const Burst &other : scene.bursts) {
        if (!bandsApart(b, other, fs)) {
            if (spansOverlap(b, other, timeGuard(b, other, fs)))
                return false;
        } else if (spansOverlap(b, other)) {
            level += peakAmplitude(other);
            ++together;
        }
    }
    return level <= 0.9 && together <= 2;
}

// Makes the waveform and measures it; the burst's keying, rows and carrier are set.
inline void makeWaveform(Burst &b, double sampleRate)
{
    b.wave = BurstWaveform::synthesise(b.keying, b.rows, sampleRate);
    b.band = BurstWaveform::occupiedBand(b.wave.samples, sampleRate);
    b.band.low += b.carrierHz;
    b.band.high += b.carrierHz;
    BurstWaveform::shiftCarrier(b.wave, b.carrierHz, b.phase, sampleRate);
    const BurstWaveform::Power p = BurstWaveform::spanPower(b.wave);
    b.unitMean = p.mean;
    b.unitPeak = p.peak;
    b.fullSamples = b.wave.end - b.wave.begin;
}

inline void placeAt(Burst &b, qint64 fullStart)
{
    b.fullStart = fullStart;
    b.waveStart = fullStart - b.wave.begin;
}

// The visible part of every burst and whether the recording's ends cut it.
inline void clipToRecording(Scene &scene)
{
    const qint64 n = scene.settings.samples;
    for (Burst &b : scene.bursts) {
        const qint64 end = std::min(n, b.fullStart + b.fullSamples);
        b.start = std::max<qint64>(0, b.fullStart);
        b.samples = end - b.start;
        b.cut = b.fullStart < 0 || b.fullStart + b.fullSamples > n;
    }
    std::sort(scene.bursts.begin(), scene.bursts.end(),
              [](const Burst &a, const Burst &b) { return a.fullStart < b.fullStart; });
}

// Tries to place the burst at random times (and, for a free carrier, frequencies) until it fits.
// where: 0 anywhere inside, 1 across the recording's start, 2 across its end, 3 over the time
// of a burst placed before.
inline bool place(Burst &b, Scene &scene, Random &r, int where, bool freeCarrier)
{
    const double fs = scene.settings.sampleRate;
    const qint64 n = scene.settings.samples;
    const double baseband = b.carrierHz;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (freeCarrier) {
            const double lowest = -0.48 * fs - (b.band.low - baseband);
            const double highest = 0.48 * fs - (b.band.high - baseband);
            if (highest <= lowest)
                return false;
            const double carrier = r.uniform(lowest, highest);
            b.band.low += carrier - b.carrierHz;
            b.band.high += carrier - b.carrierHz;
            BurstWaveform::shiftCarrier(b.wave, carrier - b.carrierHz, 0, fs);
            b.carrierHz = carrier;
        }
        const qint64 length = b.fullSamples;
        qint64 start = 0;
        if (where == 1 || where == 2) {
            // At least a quarter and 16 elements of the burst stay inside.
            const double sixteen = b.keying.symbolRate > 0 ? 16 * fs / b.keying.symbolRate : 0.0;
            const qint64 least = std::max<qint64>(length / 4, qint64(std::min(double(length) / 2, sixteen)));
            const qint64 inside = least + qint64(r.uniform() * double(std::max<qint64>(1, length - 2 * least)));
            start = where == 1 ? inside - length : n - inside;
        } else {
            // The whole waveform, ramps included, inside the recording.
            const qint64 lowest = b.wave.begin;
            const qint64 highest = n - (qint64(b.wave.samples.size()) - b.wave.begin);
            if (highest <= lowest)
                return false;
            start = lowest + qint64(r.uniform() * double(highest - lowest));
            if (where == 3 && !scene.bursts.empty()) {
                const Burst &other = scene.bursts[size_t(r.below(int(scene.bursts.size())))];
                start = other.fullStart + qint64(r.uniform() * double(other.fullSamples)) - qint64(r.uniform() * double(length));
                start = std::clamp<qint64>(start, lowest, highest);
            }
        }
        placeAt(b, start);
        setLevel(b, scene);
        if (fits(b, scene)) {
            scene.bursts.push_back(b);
            return true;
        }
    }
    return false;
}

// ---- mixed ----

inline Keying randomKeying(Random &r, double fs)
{
    Keying k;
    const double pick = r.uniform();
    const double rate = logUniform(r, 300, maxSymbolRate(fs));
    k.symbolRate = rate;
    if (pick < 0.4) {
        k.modulation = Modulation::Ook;
        const Coding codings[] = {Coding::Nrz, Coding::Manchester, Coding::Pwm, Coding::Ppm};
        k.coding = codings[r.below(4)];
        k.pwmLong = 2 + r.below(2);
    } else if (pick < 0.6) {
        k.modulation = Modulation::Fsk;
        k.coding = r.below(3) == 0 ? Coding::Manchester : Coding::Nrz;
        k.deviationHz = std::min(0.12 * fs, rate * logUniform(r, 0.5, 3.0));
    } else if (pick < 0.75) {
        k.modulation = Modulation::Gfsk;
        k.coding = Coding::Nrz;
        k.deviationHz = std::min(0.12 * fs, rate * r.uniform(0.25, 0.5));
    } else if (pick < 0.85) {
        k.modulation = Modulation::Psk;
        k.coding = Coding::Nrz;
    } else {
        k.modulation = Modulation::Cw;
        k.coding = Coding::None;
        k.symbolRate = 0;
    }
    return k;
}

// A burst of about `seconds`: one row, or a few repeats of one, led by an alternating preamble.
inline QStringList rowsFor(Random &r, const Keying &k, double seconds)
{
    const int repeats = k.modulation == Modulation::Ook ? (r.uniform() < 0.6 ? 1 : 2 + r.below(3))
                      : (k.modulation == Modulation::Fsk && r.uniform() < 0.2) ? 2 : 1;
    const double elements = seconds * k.symbolRate;
    const double perRow = (elements - (repeats - 1) * (k.resetElements + 4)) / repeats;
    const int bits = std::max(8, int(std::ceil(perRow / elementsPerBit(k))));
    const int preamble = std::min(16, bits / 4);
    const QString row = alternating(preamble) + QLatin1Char('1') + randomBits(r, bits - preamble - 1);
    QStringList rows;
    for (int i = 0; i < repeats; ++i)
        rows << row;
    return rows;
}

inline bool makeMixedBurst(Scene &scene, Random &r, int where)
{
    const double fs = scene.settings.sampleRate;
    for (int attempt = 0; attempt < 20; ++attempt) {
        Burst b;
        b.keying = randomKeying(r, fs);
        b.snrDb = r.uniform(6, 30);
        b.phase = r.uniform(0, TwoPi);
        if (b.keying.modulation == Modulation::Cw) {
            b.keying.carrierSeconds = logUniform(r, 1e-3, 0.2);
        } else {
            const double shortest = std::max(1e-3, 24 / b.keying.symbolRate);
            if (shortest > 0.2)
                continue;
            b.rows = rowsFor(r, b.keying, logUniform(r, shortest, 0.2));
            if (BurstWaveform::lineElements(b.keying, b.rows).size() / b.keying.symbolRate > 0.2)
                continue;
        }
        makeWaveform(b, fs);
        if (b.band.width() > 0.5 * fs || b.fullSamples >= scene.settings.samples / 2)
            continue;
        return place(b, scene, r, where, true);
    }
    return false;
}

inline void makeMixed(Scene &scene, Random &r)
{
    const Settings &s = scene.settings;
    const double target = s.duty * double(s.samples);
    if (s.cutStart)
        makeMixedBurst(scene, r, 1);
    if (s.cutEnd)
        makeMixedBurst(scene, r, 2);
    double inside = 0;
    for (const Burst &b : scene.bursts)
        inside += double(b.fullSamples);
    const int wanted = s.count > 0 ? s.count : std::numeric_limits<int>::max();
    // Stops when the recording is as full as asked, or too full for another burst to fit.
    for (int failures = 0; int(scene.bursts.size()) < wanted && failures < 200;) {
        if (s.count <= 0 && inside >= target)
            break;
        if (makeMixedBurst(scene, r, r.uniform() < 0.25 ? 3 : 0)) {
            inside += double(scene.bursts.back().fullSamples);
            failures = 0;
        } else {
            ++failures;
        }
    }
}

// ---- survey ----

// Kinds of device as the field has them: their keying and the range of their packets.
struct DeviceKind
{
    const char *name;
    Modulation modulation;
    Coding coding;
    double rateLow, rateHigh;  // elements per second
    double deviationLow, deviationHigh;
    int preamble, syncBits;
    int repeatsLow, repeatsHigh;
};

inline const DeviceKind *deviceKinds(int &count)
{
    static const DeviceKind kinds[] = {
        {"door bell", Modulation::Ook, Coding::Pwm, 1500, 4000, 0, 0, 0, 0, 4, 10},
        {"weather sensor", Modulation::Ook, Coding::Ppm, 1500, 3000, 0, 0, 0, 4, 3, 6},
        {"remote", Modulation::Ook, Coding::Nrz, 1000, 10000, 0, 0, 8, 8, 1, 3},
        {"thermometer", Modulation::Ook, Coding::Manchester, 1000, 4000, 0, 0, 12, 0, 1, 2},
        {"tyre sensor", Modulation::Fsk, Coding::Nrz, 4800, 50000, 15e3, 50e3, 16, 16, 1, 1},
        {"meter", Modulation::Fsk, Coding::Manchester, 8000, 40000, 10e3, 40e3, 16, 8, 1, 2},
        {"radio module", Modulation::Gfsk, Coding::Nrz, 20000, 100000, 0.25, 0.5, 32, 16, 1, 1},
        {"telemetry", Modulation::Psk, Coding::Nrz, 2000, 20000, 0, 0, 16, 16, 1, 1},
        {"beacon", Modulation::Cw, Coding::None, 0, 0, 0, 0, 0, 0, 1, 1},
    };
    count = int(sizeof kinds / sizeof kinds[0]);
    return kinds;
}

inline Layout randomLayout(Random &r, const DeviceKind &kind)
{
    Layout l;
    l.preamble = alternating(kind.preamble);
    l.sync = kind.syncBits ? QLatin1Char('1') + randomBits(r, kind.syncBits - 1) : QString();
    l.idBits = 8 + 4 * r.below(5);
    l.id = quint32(r.next() >> (64 - l.idBits)) | (1u << (l.idBits - 1));  // leading 1: the row starts keyed
    l.counterBits = 4 + r.below(5);
    l.readingBits = 8 + r.below(5);
    l.repeats = kind.repeatsLow + r.below(kind.repeatsHigh - kind.repeatsLow + 1);
    return l;
}

inline Device randomDevice(Random &r, double fs, int id, const QVector<Device> &others)
{
    int kindCount = 0;
    const DeviceKind *kinds = deviceKinds(kindCount);
    Device d;
    d.id = id;
    int cloneOf = !others.isEmpty() && r.uniform() < 0.3 ? r.below(others.size()) : -1;
    if (cloneOf >= 0 && others[cloneOf].keying.modulation == Modulation::Cw)
        cloneOf = -1;  // a carrier has no layout to differ in
    int kindIndex = r.below(kindCount);
    if (cloneOf >= 0) {
        for (int i = 0; i < kindCount; ++i)
            if (others[cloneOf].kind == QLatin1String(kinds[i].name))
                kindIndex = i;
    }
    const DeviceKind &kind = kinds[kindIndex];
    d.kind = QLatin1String(kind.name);
    d.keying.modulation = kind.modulation;
    d.keying.coding = kind.coding;
    d.keying.pwmLong = 2 + r.below(2);
    d.keying.ppmShortGap = 2;
    d.keying.ppmLongGap = 4 + 2 * r.below(2);
    if (kind.modulation == Modulation::Cw) {
        d.keying.symbolRate = 0;
        d.keying.carrierSeconds = logUniform(r, 5e-3, 0.1);
    } else {
        const double high = std::min(kind.rateHigh, maxSymbolRate(fs));
        d.keying.symbolRate = logUniform(r, std::min(kind.rateLow, high), high);
        if (kind.modulation == Modulation::Gfsk)
            d.keying.deviationHz = d.keying.symbolRate * r.uniform(kind.deviationLow, kind.deviationHigh);
        else if (kind.modulation == Modulation::Fsk)
            d.keying.deviationHz = std::min(0.12 * fs, logUniform(r, kind.deviationLow, kind.deviationHigh));
    }
    d.layout = randomLayout(r, kind);
    if (cloneOf >= 0) {  // the same keying and rate, another layout
        const Device &other = others[cloneOf];
        d.keying = other.keying;
        while (std::abs(d.layout.bits() - other.layout.bits()) < 4)
            d.layout.idBits += 4;
        d.layout.id |= 1u << (d.layout.idBits - 1);
    }
    d.carrierHz = r.uniform(-0.35, 0.35) * fs;
    if (!others.isEmpty() && r.uniform() < 0.3)  // shares another device's channel
        d.carrierHz = others[r.below(others.size())].carrierHz + r.uniform(-2e3, 2e3);
    d.snrDb = r.uniform(8, 28);
    d.counter = quint32(r.next() >> 40);
    d.reading = r.below(1 << d.layout.readingBits);
    return d;
}

// The next packet's row: identity fixed, counter counting, reading wandering, sum of the bytes.
inline QString nextRow(Device &d, Random &r)
{
    const Layout &l = d.layout;
    d.counter += 1;
    d.reading = std::clamp(d.reading + r.below(7) - 3, 0, (1 << l.readingBits) - 1);
    QString row = l.preamble + l.sync + binary(l.id, l.idBits) + binary(d.counter & ((1u << l.counterBits) - 1), l.counterBits)
                  + binary(quint64(d.reading), l.readingBits);
    quint32 sum = 0;
    for (int i = 0; i < row.size(); i += 8)
        sum += row.mid(i, 8).leftJustified(8, QLatin1Char('0')).toUInt(nullptr, 2);
    return row + binary(sum & 0xff, 8);
}

// A packet of the device as it would be sent, on no carrier, and the band it takes.
inline Burst probePacket(const Device &device, Random &r)
{
    Burst probe;
    probe.keying = device.keying;
    Device copy = device;
    if (probe.keying.modulation != Modulation::Cw) {
        const QString row = nextRow(copy, r);
        for (int k = 0; k < copy.layout.repeats; ++k)
            probe.rows << row;
    }
    return probe;
}

inline Band probeBand(const Device &device, double fs, Random &r)
{
    const Burst probe = probePacket(device, r);
    return BurstWaveform::occupiedBand(BurstWaveform::synthesise(probe.keying, probe.rows, fs).samples, fs);
}

inline bool makeSurveyBurst(Scene &scene, Random &r, int deviceIndex, int where)
{
    Device &d = scene.devices[deviceIndex];
    const double fs = scene.settings.sampleRate;
    Burst b;
    b.device = deviceIndex;
    b.keying = d.keying;
    if (d.keying.modulation != Modulation::Cw) {
        b.keying.symbolRate *= 1 + r.uniform(-0.003, 0.003);
        const QString row = nextRow(d, r);
        for (int i = 0; i < d.layout.repeats; ++i)
            b.rows << row;
    }
    b.carrierHz = d.carrierHz + r.uniform(-5e-4, 5e-4) * fs;
    b.phase = r.uniform(0, TwoPi);
    b.snrDb = std::clamp(d.snrDb + r.uniform(-3, 3), 6.0, 30.0);
    makeWaveform(b, fs);
    if (!place(b, scene, r, where, false))
        return false;
    ++d.bursts;
    return true;
}

inline void makeSurvey(Scene &scene, Random &r)
{
    const Settings &s = scene.settings;
    const double fs = s.sampleRate;
    const int deviceCount = s.devices > 0 ? s.devices : 3 + r.below(6);
    for (int i = 0; i < deviceCount; ++i) {
        Device d = randomDevice(r, fs, i + 1, scene.devices);
        // The device's channel lies wholly inside the recording's band.
        const double half = probeBand(d, fs, r).width() / 2 + 0.005 * fs;
        d.carrierHz = std::clamp(d.carrierHz, -0.47 * fs + half, 0.47 * fs - half);
        scene.devices.append(d);
    }

    // Packets per device: as asked, or 20 to 200 each within the duty's share of the time.
    QVector<int> packets(deviceCount);
    for (int i = 0; i < deviceCount; ++i) {
        if (s.count > 0) {
            packets[i] = s.count / deviceCount + (i < s.count % deviceCount ? 1 : 0);
            continue;
        }
        const Burst probe = probePacket(scene.devices[i], r);
        const double seconds = probe.keying.modulation == Modulation::Cw
                                   ? probe.keying.carrierSeconds
                                   : double(BurstWaveform::lineElements(probe.keying, probe.rows).size()) / probe.keying.symbolRate;
        const double room = s.duty * double(s.samples) / fs / deviceCount / std::max(seconds, 1e-4);
        packets[i] = std::clamp(int(room), 20, 20 + r.below(181));
    }
    if (s.cutStart)
        makeSurveyBurst(scene, r, r.below(deviceCount), 1);
    if (s.cutEnd)
        makeSurveyBurst(scene, r, r.below(deviceCount), 2);
    // Devices take turns, so each keeps its share of the room when the recording fills up.
    for (bool more = true; more;) {
        more = false;
        for (int i = 0; i < deviceCount; ++i) {
            if (scene.devices[i].bursts >= packets[i])
                continue;
            more = true;
            if (!makeSurveyBurst(scene, r, i, 0))
                packets[i] = scene.devices[i].bursts;  // no room left for it
        }
    }
}

inline Scene generate(const Settings &settings)
{
    Scene scene;
    scene.settings = settings;
    Random r(settings.seed);
    NoiseFloor &f = scene.floor;
    f.baseDbfs = settings.noiseDbfs;
    f.driftDb = settings.driftDb;
    f.period1 = double(settings.samples) * r.uniform(0.8, 1.5);
    f.period2 = f.period1 / r.uniform(3, 5);
    f.phase1 = r.uniform(0, TwoPi);
    f.phase2 = r.uniform(0, TwoPi);
    f.quantPower = 2 * settings.quantStep * settings.quantStep / 12;
    if (settings.scenario == QLatin1String("survey"))
        makeSurvey(scene, r);
    else
        makeMixed(scene, r);
    clipToRecording(scene);
    return scene;
}

}  // namespace BurstScene
