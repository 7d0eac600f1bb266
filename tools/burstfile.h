/*
 * Turns a generated burst scene into files: interleaved complex samples in one of four formats, a
 * JSON truth record, and SigMF metadata. SampleMaker keeps a reference to the scene and its own
 * noise stream. writeSamples asks it for consecutive 65536-sample chunks, encodes each into one
 * reused byte buffer and writes it out. burstJson and deviceJson flatten bursts and devices into
 * objects that truthJson collects with the noise settings, and sigmfMeta describes the same
 * samples in SigMF. The enum's order indexes all three word tables, so they must stay aligned.
 */
#pragma once

// A burst scene written out: the samples (noise plus bursts, in one of the field's formats, raw or
// as a SigMF pair) and the truth beside them as JSON. The samples are made and written a chunk at
// a time, so a recording of any length takes the memory of its bursts and one chunk.
//
// Full scale is an amplitude of 1: 127 steps from the centre in 8-bit formats (cu8 centred on
// 127.5), 32767 in 16-bit, 1.0 in float; dBFS is 10·log10 of a power against it.

#include "burstscene.h"

#include <QByteArray>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace BurstFile {

using BurstScene::Burst;
using BurstScene::Scene;

// The value of each enumerator indexes the parallel tables in formatOfWord, formatWord and
// sigmfDatatype.
enum class Format { Cu8, Cs8, Cs16, Cf32 };

// Exact, case-sensitive match: "cs16" is index 2, giving Format::Cs16. An unknown word returns
// false and leaves format as it was.
inline bool formatOfWord(const QString &word, Format &format)
{
    const QString words[] = {QStringLiteral("cu8"), QStringLiteral("cs8"), QStringLiteral("cs16"), QStringLiteral("cf32")};
    for (int i = 0; i < 4; ++i)
        if (word == words[i]) {
            format = Format(i);
            return true;
        }
    return false;
}

inline const char *formatWord(Format f)
{
    const char *words[] = {"cu8", "cs8", "cs16", "cf32"};
    // No range check, so only the four enumerators may be passed.
    return words[int(f)];
}

inline const char *sigmfDatatype(Format f)
{
    // SigMF spells signed integers "ci", and the multi-byte types carry "_le" because encode
    // writes little-endian.
    const char *types[] = {"cu8", "ci8", "ci16_le", "cf32_le"};
    return types[int(f)];
}

inline int bytesPerSample(Format f) { return f == Format::Cf32 ? 8 : f == Format::Cs16 ? 4 : 2; }

inline double quantStep(Format f)
{
    // One quantiser step in full-scale units, matching encode's scale factors. Float has no step,
    // so it gets 0.
    return f == Format::Cf32 ? 0.0 : f == Format::Cs16 ? 1.0 / 32767 : 1.0 / 127;
}

inline void encode(Format f, std::complex<double> x, char *out)
{
    // Rounds half away from zero, then clamps so values past full scale saturate rather than wrap.
    const auto clampRound = [](double v, long lo, long hi) { return std::clamp(std::lround(v), lo, hi); };
    switch (f) {
    case Format::Cu8:
        // Centred on 127.5, so 0.0 gives 128, +1.0 gives 254.5 and so 255, and -1.0 gives 0.5 and
        // so 1.
        out[0] = char(quint8(clampRound(127.5 + 127 * x.real(), 0, 255)));
        out[1] = char(quint8(clampRound(127.5 + 127 * x.imag(), 0, 255)));
        break;
    case Format::Cs8:
        // Full scale is ±127. The value -128 is reached only past full scale.
        out[0] = char(qint8(clampRound(127 * x.real(), -128, 127)));
        out[1] = char(qint8(clampRound(127 * x.imag(), -128, 127)));
        break;
    case Format::Cs16:
        qToLittleEndian<qint16>(qint16(clampRound(32767 * x.real(), -32768, 32767)), out);
        qToLittleEndian<qint16>(qint16(clampRound(32767 * x.imag(), -32768, 32767)), out + 2);
        break;
    case Format::Cf32:
        // Float is not clamped, so amplitudes beyond 1 are kept as they are.
        qToLittleEndian<float>(float(x.real()), out);
        qToLittleEndian<float>(float(x.imag()), out + 4);
        break;
    }
}

// Two independent standard normal values.
inline std::pair<double, double> gaussianPair(PacketRecording::Random &r)
{
    double u1 = r.uniform();
    // Box–Muller transform. A draw at or below 1e-300 is redrawn so the log stays finite and the
    // radius stays bounded.
    while (u1 <= 1e-300)
        u1 = r.uniform();
    const double radius = std::sqrt(-2.0 * std::log(u1));
    const double angle = BurstWaveform::TwoPi * r.uniform();
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

// The recording's samples from `first` on, `count` of them, as floating values (noise and
// bursts). Chunks must be asked for in order from 0: the noise is one random stream.
class SampleMaker
{
public:
    // The noise stream gets a seed different from the scene generator's Random(seed), so noise
    // draws do not repeat the scene's draws.
    explicit SampleMaker(const Scene &scene) : scene(scene), noise(scene.settings.seed * 0x51ED2701ull + 0x9E37) {}

    // out's size sets the chunk length, and first is the recording index of out[0]. Noise is drawn
    // sample by sample, so chunks requested in order from 0 reproduce the same recording. Skipping
    // or repeating a chunk shifts the stream.
    void make(qint64 first, std::vector<std::complex<double>> &out)
    {
        // Sigma is evaluated at each block's first sample and held for the whole block.
        constexpr int Block = 1024;  // the floor's drift is slow: one level per block
        // Cleared first so bursts can be added even when noise is off.
        std::fill(out.begin(), out.end(), std::complex<double>());
        for (size_t i = 0; scene.settings.noiseInSamples && i < out.size(); i += Block) {
            const double sigma = std::sqrt(scene.floor.gaussianPowerAt(double(first) + double(i)) / 2);
            for (size_t j = i; j < std::min(out.size(), i + Block); ++j) {
                const auto [re, im] = gaussianPair(noise);
                out[j] = {sigma * re, sigma * im};
            }
        }
        // The chunk covers [first, last). Each burst adds only where this overlaps [waveStart,
        // waveStart + size). The overlap is empty when from ≥ to. waveStart may be negative for a
        // burst cut by the recording's start.
        const qint64 last = first + qint64(out.size());
        for (const Burst &b : scene.bursts) {
            const qint64 from = std::max(first, b.waveStart);
            const qint64 to = std::min(last, b.waveStart + qint64(b.wave.samples.size()));
            for (qint64 n = from; n < to; ++n)
                out[size_t(n - first)] += b.amplitude * std::complex<double>(b.wave.samples[size_t(n - b.waveStart)]);
        }
    }

private:
    // Held by reference, so the scene must outlive the maker.
    const Scene &scene;
    PacketRecording::Random noise;
};

inline bool writeSamples(const Scene &scene, Format format, QIODevice &out)
{
    SampleMaker maker(scene);
    // Memory per chunk is 65536 × 16 bytes of values plus up to 512 KiB of encoded bytes.
    constexpr qint64 Chunk = 1 << 16;
    std::vector<std::complex<double>> values;
    QByteArray bytes;
    for (qint64 first = 0; first < scene.settings.samples; first += Chunk) {
        // The last chunk is shorter: 4,000,000 samples make 61 full chunks (3,997,696) and one of
        // 2,304.
        values.assign(size_t(std::min(Chunk, scene.settings.samples - first)), {});
        maker.make(first, values);
        // The int cast holds because a chunk is at most 65536 × 8 bytes.
        bytes.resize(int(values.size()) * bytesPerSample(format));
        for (size_t i = 0; i < values.size(); ++i)
            encode(format, values[i], bytes.data() + i * size_t(bytesPerSample(format)));
        // A short or failed write stops with false. Chunks already written stay in the device.
        if (out.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// Null marks a quantity that does not apply to the keying.
inline QJsonValue orNull(double value, bool known) { return known ? QJsonValue(value) : QJsonValue(QJsonValue::Null); }

// Rounds to `decimals` places, e.g. rounded(0.0123456, 3) gives 0.012.
inline double rounded(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

inline QJsonObject burstJson(const Burst &b, const Scene &scene, int index)
{
    using BurstWaveform::Coding;
    using BurstWaveform::Modulation;
    const double fs = scene.settings.sampleRate;
    const BurstWaveform::Keying &k = b.keying;
    // CW has no symbols, so elementUs is 0 and every symbol-based field below becomes null.
    const bool symbols = k.modulation != Modulation::Cw;
    const double elementUs = symbols ? 1e6 / k.symbolRate : 0;
    QJsonObject o;
    o[QStringLiteral("index")] = index;
    // A device index of -1 gives null. Otherwise the index selects the device, and its id field is
    // written.
    o[QStringLiteral("device")] = b.device >= 0 ? QJsonValue(scene.devices[b.device].id) : QJsonValue(QJsonValue::Null);
    // Sample counts go out as doubles because JSON numbers are doubles. They are exact up to 2^53.
    o[QStringLiteral("start")] = double(b.start);
    o[QStringLiteral("samples")] = double(b.samples);
    // Time is taken from the visible start, so a burst cut by the recording's start shows time 0.
    o[QStringLiteral("time_s")] = rounded(double(b.start) / fs, 9);
    o[QStringLiteral("duration_s")] = rounded(double(b.samples) / fs, 9);
    o[QStringLiteral("cut")] = b.cut;
    o[QStringLiteral("full_start")] = double(b.fullStart);
    o[QStringLiteral("full_samples")] = double(b.fullSamples);
    o[QStringLiteral("offset_hz")] = rounded(b.band.centre(), 1);
    o[QStringLiteral("frequency_hz")] = rounded(scene.settings.centreHz + b.band.centre(), 1);
    o[QStringLiteral("bandwidth_hz")] = rounded(b.band.width(), 1);
    o[QStringLiteral("band_low_hz")] = rounded(b.band.low, 1);
    o[QStringLiteral("band_high_hz")] = rounded(b.band.high, 1);
    o[QStringLiteral("carrier_hz")] = rounded(b.carrierHz, 1);
    o[QStringLiteral("modulation")] = QLatin1String(BurstWaveform::modulationClass(k.modulation));
    o[QStringLiteral("keying")] = QLatin1String(BurstWaveform::modulationName(k.modulation));
    o[QStringLiteral("coding")] = symbols ? QJsonValue(QLatin1String(BurstWaveform::codingName(k.coding)))
                                          : QJsonValue(QJsonValue::Null);
    o[QStringLiteral("symbol_rate")] = orNull(rounded(k.symbolRate, 3), symbols);
    o[QStringLiteral("element_us")] = orNull(rounded(elementUs, 4), symbols);
    // Manchester spends two elements per bit, so 2000 Bd gives 1000 bit/s.
    const double bitElements = k.coding == Coding::Manchester ? 2 : 1;
    // Bit rate is written only for NRZ and Manchester. With PWM and PPM the bit length depends on
    // the bit's value.
    const bool fixedBit = symbols && (k.coding == Coding::Nrz || k.coding == Coding::Manchester);
    o[QStringLiteral("bit_rate")] = orNull(rounded(k.symbolRate / bitElements, 3), fixedBit);
    // PWM: the two pulse widths; PPM: the two gap widths.
    const bool widths = k.coding == Coding::Pwm || k.coding == Coding::Ppm;
    // A PWM short pulse is one element and a long one is pwmLong elements. For PPM, gaps of 2 and
    // 4 at 2000 Bd (500 µs elements) give 1000 and 2000 µs.
    const int shortUnits = k.coding == Coding::Pwm ? 1 : k.ppmShortGap;
    const int longUnits = k.coding == Coding::Pwm ? k.pwmLong : k.ppmLongGap;
    o[QStringLiteral("short_us")] = orNull(rounded(shortUnits * elementUs, 4), widths);
    o[QStringLiteral("long_us")] = orNull(rounded(longUnits * elementUs, 4), widths);
    // Deviation is written only for the two frequency keyings.
    const bool tones = k.modulation == Modulation::Fsk || k.modulation == Modulation::Gfsk;
    o[QStringLiteral("deviation_hz")] = orNull(rounded(k.deviationHz, 1), tones);
    o[QStringLiteral("snr_db")] = rounded(b.snrDb, 3);
    o[QStringLiteral("power_dbfs")] = rounded(b.powerDbfs, 3);
    o[QStringLiteral("peak_dbfs")] = rounded(b.peakDbfs, 3);
    o[QStringLiteral("noise_dbfs")] = rounded(b.noiseDbfs, 3);
    o[QStringLiteral("noise_bandwidth_hz")] = rounded(b.noiseBandwidthHz, 3);
    o[QStringLiteral("longest_gap_samples")] = b.wave.longestGap;
    o[QStringLiteral("rows")] = QJsonArray::fromStringList(b.rows);
    return o;
}

inline QJsonObject deviceJson(const BurstScene::Device &d)
{
    const BurstWaveform::Keying &k = d.keying;
    const bool symbols = k.modulation != BurstWaveform::Modulation::Cw;
    QJsonObject o;
    o[QStringLiteral("id")] = d.id;
    o[QStringLiteral("kind")] = d.kind;
    o[QStringLiteral("modulation")] = QLatin1String(BurstWaveform::modulationClass(k.modulation));
    o[QStringLiteral("keying")] = QLatin1String(BurstWaveform::modulationName(k.modulation));
    o[QStringLiteral("coding")] = symbols ? QJsonValue(QLatin1String(BurstWaveform::codingName(k.coding)))
                                          : QJsonValue(QJsonValue::Null);
    o[QStringLiteral("symbol_rate")] = orNull(rounded(k.symbolRate, 3), symbols);
    // Unlike burstJson, deviation is written for every keying, whether or not it uses one.
    o[QStringLiteral("deviation_hz")] = rounded(k.deviationHz, 1);
    o[QStringLiteral("carrier_hz")] = rounded(d.carrierHz, 1);
    o[QStringLiteral("bursts")] = d.bursts;
    if (symbols) {
        QJsonObject layout;
        layout[QStringLiteral("preamble")] = d.layout.preamble;
        layout[QStringLiteral("sync")] = d.layout.sync;
        layout[QStringLiteral("id_bits")] = d.layout.idBits;
        layout[QStringLiteral("id")] = double(d.layout.id);
        layout[QStringLiteral("counter_bits")] = d.layout.counterBits;
        layout[QStringLiteral("reading_bits")] = d.layout.readingBits;
        // Fixed at 8 to match the checksum byte counted in Layout::bits and appended by nextRow.
        layout[QStringLiteral("checksum_bits")] = 8;
        layout[QStringLiteral("row_bits")] = d.layout.bits();
        layout[QStringLiteral("repeats")] = d.layout.repeats;
        o[QStringLiteral("layout")] = layout;
    } else {
        // A carrier-only device has no packet layout, so only its on-time is recorded.
        o[QStringLiteral("carrier_s")] = k.carrierSeconds;
    }
    return o;
}

inline QByteArray truthJson(const Scene &scene, Format format, const QString &recording, const QString &data)
{
    const BurstScene::Settings &s = scene.settings;
    QJsonObject root;
    root[QStringLiteral("truth_version")] = 1;
    root[QStringLiteral("recording")] = recording;
    root[QStringLiteral("data")] = data;
    root[QStringLiteral("format")] = QLatin1String(formatWord(format));
    root[QStringLiteral("sample_rate")] = s.sampleRate;
    root[QStringLiteral("center_hz")] = s.centreHz;
    root[QStringLiteral("samples")] = double(s.samples);
    root[QStringLiteral("scenario")] = s.scenario;
    // Written as a string because a 64-bit seed above 2^53 would not survive as a JSON double.
    root[QStringLiteral("seed")] = QString::number(s.seed);
    QJsonObject noise;
    noise[QStringLiteral("dbfs")] = s.noiseDbfs;
    noise[QStringLiteral("drift_db")] = s.driftDb;
    // Null when there is no quantisation noise (float). With a step of 1/127, 2·(1/127)²/12 ≈
    // 1.03e-5, about -49.86 dBFS.
    noise[QStringLiteral("quantisation_dbfs")] = scene.floor.quantPower > 0 ? QJsonValue(rounded(10 * std::log10(scene.floor.quantPower), 3))
                                                                           : QJsonValue(QJsonValue::Null);
    // The same fs/1024 floor setLevel applies to noise bandwidth.
    noise[QStringLiteral("snr_bandwidth_floor_hz")] = s.sampleRate / 1024;
    root[QStringLiteral("noise")] = noise;
    root[QStringLiteral("snr_definition")] = QStringLiteral(
        "mean power over the burst's span (off times included) against the noise power in its 99 % bandwidth "
        "(at least sample_rate/1024), the noise being the floor at the burst's middle plus quantisation");
    QJsonArray devices;
    for (const BurstScene::Device &d : scene.devices)
        devices.append(deviceJson(d));
    root[QStringLiteral("devices")] = devices;
    QJsonArray bursts;
    // Bursts are indexed by their position in the scene's list, which clipToRecording sorts by
    // start.
    for (size_t i = 0; i < scene.bursts.size(); ++i)
        bursts.append(burstJson(scene.bursts[i], scene, int(i)));
    root[QStringLiteral("bursts")] = bursts;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

inline QByteArray sigmfMeta(const Scene &scene, Format format)
{
    QJsonObject global;
    // The datatype comes from the same format that writeSamples encoded.
    global[QStringLiteral("core:datatype")] = QLatin1String(sigmfDatatype(format));
    global[QStringLiteral("core:sample_rate")] = scene.settings.sampleRate;
    global[QStringLiteral("core:version")] = QStringLiteral("1.0.0");
    global[QStringLiteral("core:description")] = QStringLiteral("generated bursts, scenario %1, seed %2")
                                                    .arg(scene.settings.scenario).arg(scene.settings.seed);
    QJsonObject capture;
    // One capture from sample 0 and no annotations. The truth is carried only in the separate
    // JSON.
    capture[QStringLiteral("core:sample_start")] = 0;
    capture[QStringLiteral("core:frequency")] = scene.settings.centreHz;
    QJsonObject root;
    root[QStringLiteral("global")] = global;
    root[QStringLiteral("captures")] = QJsonArray{capture};
    root[QStringLiteral("annotations")] = QJsonArray();
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace BurstFile
