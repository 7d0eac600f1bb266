#pragma once

// The field's recordings as their tools write them, for tests and for trying the program: an
// rtl_433 capture, a SigMF pair of each datatype, a gqrx capture, 16-bit and float WAV files
// with auxi chunks, and an RF64 file. Deterministic: the samples come from a fixed-seed generator,
// so every run writes the same bytes. Each entry says what a reader should find in it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVector>
#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace fieldrecordings {

// Sample formats by the words the field uses for them.
enum class Samples { U8, S8, S16, F32 };

struct FieldRecording
{
    QString fileName;         // the file to open (for SigMF, the .sigmf-meta)
    QString dataFileName;     // the file holding the samples
    Samples samples = Samples::S16;
    qint64 sampleRate = 0;
    double centerFrequency = std::numeric_limits<double>::quiet_NaN();
    qint64 dataOffset = 0;    // bytes before the first sample in the data file
    QByteArray payload;       // the sample bytes alone
    QByteArray fileBytes;     // the whole data file
    QByteArray metaBytes;     // the .sigmf-meta, for SigMF
};

inline int bytesPerComplex(Samples samples)
{
    return samples == Samples::S16 ? 4 : samples == Samples::F32 ? 8 : 2;
}

// The payload: count samples of a noisy tone, stored in the given format.
inline QByteArray payloadOf(Samples samples, int count, std::uint32_t seed)
{
    QByteArray bytes(count * bytesPerComplex(samples), '\0');
    char *out = bytes.data();
    std::uint32_t state = seed;
    auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) - 0.5;
    };
    for (int k = 0; k < count; ++k) {
        const double phase = 0.05 * k;
        const double i = 0.6 * std::cos(phase) + 0.2 * noise();
        const double q = 0.6 * std::sin(phase) + 0.2 * noise();
        switch (samples) {
        case Samples::U8:
            out[2 * k] = char(quint8(std::lround(127.5 + 127.0 * i)));
            out[2 * k + 1] = char(quint8(std::lround(127.5 + 127.0 * q)));
            break;
        case Samples::S8:
            out[2 * k] = char(qint8(std::lround(127.0 * i)));
            out[2 * k + 1] = char(qint8(std::lround(127.0 * q)));
            break;
        case Samples::S16:
            qToLittleEndian<qint16>(qint16(std::lround(32000.0 * i)), out + 4 * k);
            qToLittleEndian<qint16>(qint16(std::lround(32000.0 * q)), out + 4 * k + 2);
            break;
        case Samples::F32:
            qToLittleEndian<float>(float(i), out + 8 * k);
            qToLittleEndian<float>(float(q), out + 8 * k + 4);
            break;
        }
    }
    return bytes;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

inline QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(value, bytes.data());
    return bytes;
}

inline QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray bytes = QByteArray(id, 4) + le32(quint32(body.size())) + body;
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

inline QByteArray fmtChunk(quint16 tag, quint32 rate, quint16 bits)
{
    const quint16 align = quint16(2 * bits / 8);
    return chunk("fmt ", le16(tag) + le16(2) + le32(rate) + le32(rate * align) + le16(align) + le16(bits));
}

// SDR#'s auxi: start and stop time (two SYSTEMTIMEs), then the centre frequency in Hz, then
// fields this program does not read.
inline QByteArray auxiChunk(quint32 centerHz)
{
    return chunk("auxi", QByteArray(32, '\0') + le32(centerHz) + QByteArray(32, '\0'));
}

inline QByteArray wavFile(quint16 tag, quint32 rate, quint16 bits, const QByteArray &auxi, const QByteArray &payload)
{
    const QByteArray body = QByteArray("WAVE") + fmtChunk(tag, rate, bits) + auxi + chunk("data", payload);
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

// RF64: sizes of 0xFFFFFFFF in the RIFF header and the data chunk, the real ones in ds64.
inline QByteArray rf64File(quint16 tag, quint32 rate, quint16 bits, const QByteArray &payload)
{
    QByteArray ds64Body(28, '\0');
    const QByteArray rest = fmtChunk(tag, rate, bits) + QByteArray("data") + le32(0xFFFFFFFFu) + payload;
    qToLittleEndian<quint64>(quint64(4 + 8 + 28 + rest.size()), ds64Body.data());
    qToLittleEndian<quint64>(quint64(payload.size()), ds64Body.data() + 8);
    qToLittleEndian<quint64>(quint64(payload.size() / (2 * bits / 8)), ds64Body.data() + 16);
    return QByteArray("RF64") + le32(0xFFFFFFFFu) + QByteArray("WAVE") + chunk("ds64", ds64Body) + rest;
}

inline QByteArray sigmfMeta(const char *datatype, qint64 rate, double frequency)
{
    return QStringLiteral("{\n"
                          "  \"global\": {\n"
                          "    \"core:datatype\": \"%1\",\n"
                          "    \"core:sample_rate\": %2,\n"
                          "    \"core:version\": \"1.0.0\",\n"
                          "    \"core:author\": \"field generator\",\n"
                          "    \"vendor:gain\": {\"lna\": 32, \"vga\": [1, 2.5]}\n"
                          "  },\n"
                          "  \"captures\": [{\"core:sample_start\": 0, \"core:frequency\": %3}],\n"
                          "  \"annotations\": [\n"
                          "    {\"core:sample_start\": 100, \"core:sample_count\": 50, \"core:label\": \"burst\"},\n"
                          "    {\"core:sample_start\": 700, \"core:description\": \"key fob\", \"vendor:snr\": 12.25},\n"
                          "    {\"core:sample_start\": 1500, \"core:label\": \"burst\"}\n"
                          "  ]\n"
                          "}\n")
        .arg(QLatin1String(datatype))
        .arg(rate)
        .arg(QString::number(frequency, 'f', 0))
        .toUtf8();
}

// Metadata of a ci16_le recording of 1000 samples (at 48 kHz) whose annotations are partly bad,
// as hand edits and careless writers leave them: two that can be placed (at 100 and 700), and
// six that cannot, one of them sharing the start 100 with a good one.
constexpr int badAnnotationsSampleCount = 1000;
constexpr int badAnnotationsSkipped = 6;
inline QByteArray sigmfMetaWithBadAnnotations()
{
    return QByteArray("{\n"
                      "  \"global\": {\"core:datatype\": \"ci16_le\", \"core:sample_rate\": 48000, \"core:version\": \"1.0.0\"},\n"
                      "  \"captures\": [{\"core:sample_start\": 0}],\n"
                      "  \"annotations\": [\n"
                      "    {\"core:sample_start\": 100, \"core:label\": \"good\"},\n"
                      "    {\"core:sample_start\": 100, \"core:sample_count\": 2.5, \"core:label\": \"fractional count\"},\n"
                      "    {\"core:sample_start\": 250.5, \"core:label\": \"fractional start\"},\n"
                      "    {\"core:sample_start\": -5, \"core:label\": \"negative start\"},\n"
                      "    {\"core:sample_start\": 400, \"core:sample_count\": -3, \"core:label\": \"negative count\"},\n"
                      "    {\"core:sample_start\": 700, \"core:sample_count\": 20, \"core:label\": \"good\"},\n"
                      "    {\"core:sample_start\": 1000, \"core:label\": \"at the end of the data\"},\n"
                      "    \"no annotation\"\n"
                      "  ]\n"
                      "}\n");
}

inline QVector<FieldRecording> fieldRecordings()
{
    QVector<FieldRecording> set;
    auto headerless = [&set](const QString &name, Samples samples, qint64 rate, double centre, std::uint32_t seed) {
        FieldRecording r;
        r.fileName = r.dataFileName = name;
        r.samples = samples;
        r.sampleRate = rate;
        r.centerFrequency = centre;
        r.payload = r.fileBytes = payloadOf(samples, 3001, seed);
        set.append(r);
    };
    headerless(QStringLiteral("g001_433.92M_250k.cu8"), Samples::U8, 250000, 433.92e6, 1);
    headerless(QStringLiteral("gqrx_20240101_120000_433920000_1800000_fc.raw"), Samples::F32, 1800000, 433920000.0, 2);

    struct Pair
    {
        const char *datatype;
        Samples samples;
        qint64 rate;
        double frequency;
    };
    const Pair pairs[] = {{"cu8", Samples::U8, 1024000, 868.3e6},
                          {"ci8", Samples::S8, 2000000, 915e6},
                          {"ci16_le", Samples::S16, 48000, 7.074e6},
                          {"cf32_le", Samples::F32, 3200000, 2.4415e9}};
    std::uint32_t seed = 10;
    for (const Pair &pair : pairs) {
        FieldRecording r;
        const QString base = QStringLiteral("capture_%1").arg(QLatin1String(pair.datatype));
        r.fileName = base + QStringLiteral(".sigmf-meta");
        r.dataFileName = base + QStringLiteral(".sigmf-data");
        r.samples = pair.samples;
        r.sampleRate = pair.rate;
        r.centerFrequency = pair.frequency;
        r.payload = r.fileBytes = payloadOf(pair.samples, 2001, seed++);
        r.metaBytes = sigmfMeta(pair.datatype, pair.rate, pair.frequency);
        set.append(r);
    }

    // Recordings whose samples sit inside a container: wrap builds the file around the payload.
    auto contained = [&set](const QString &name, Samples samples, qint64 rate, double centre, int count,
                            std::uint32_t seed, const std::function<QByteArray(const QByteArray &)> &wrap) {
        FieldRecording r;
        r.fileName = r.dataFileName = name;
        r.samples = samples;
        r.sampleRate = rate;
        r.centerFrequency = centre;
        r.payload = payloadOf(samples, count, seed);
        r.fileBytes = wrap(r.payload);
        r.dataOffset = r.fileBytes.size() - r.payload.size();
        set.append(r);
    };
    contained(QStringLiteral("SDRSharp_20240101_120000Z_100000000Hz_IQ.wav"), Samples::S16, 96000, 100e6, 2501, 20,
              [](const QByteArray &payload) { return wavFile(1, 96000, 16, auxiChunk(100000000u), payload); });
    contained(QStringLiteral("hdsdr_float.wav"), Samples::F32, 192000, 14.074e6, 1501, 21,
              [](const QByteArray &payload) { return wavFile(3, 192000, 32, auxiChunk(14074000u), payload); });
    contained(QStringLiteral("long_capture.wav"), Samples::U8, 2400000, std::numeric_limits<double>::quiet_NaN(), 1001,
              22, [](const QByteArray &payload) { return rf64File(1, 2400000, 8, payload); });
    return set;
}

// Writes the whole set into folder; false when a file could not be written.
inline bool writeFieldRecordings(const QString &folder)
{
    QDir().mkpath(folder);
    for (const FieldRecording &r : fieldRecordings()) {
        QFile data(QDir(folder).filePath(r.dataFileName));
        if (!data.open(QIODevice::WriteOnly | QIODevice::Truncate) || data.write(r.fileBytes) != r.fileBytes.size())
            return false;
        if (r.metaBytes.isEmpty())
            continue;
        QFile meta(QDir(folder).filePath(r.fileName));
        if (!meta.open(QIODevice::WriteOnly | QIODevice::Truncate) || meta.write(r.metaBytes) != r.metaBytes.size())
            return false;
    }
    return true;
}

} // namespace fieldrecordings
