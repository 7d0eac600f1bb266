#include "wavheader.h"

#include "recording.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace {

constexpr quint16 formatPcm = 1;
constexpr quint16 formatFloat = 3;
constexpr quint16 formatExtensible = 0xFFFE;
constexpr quint32 sizeInDs64 = 0xFFFFFFFFu;

// SDR# and its kin keep the tuned frequency in the auxi chunk: two SYSTEMTIMEs (start, stop) of
// 16 bytes each, then the centre frequency as a 32-bit unsigned number of Hz.
constexpr qint64 auxiCenterOffset = 32;
constexpr qint64 auxiMinimumSize = auxiCenterOffset + 4;

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

bool readAt(QIODevice &device, qint64 offset, char *out, qint64 bytes)
{
    return device.seek(offset) && device.read(out, bytes) == bytes;
}

struct Format
{
    quint16 tag = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 blockAlign = 0;
    quint16 bits = 0;
};

bool readFormat(QIODevice &device, qint64 offset, quint64 size, Format &format, QString *reason)
{
    if (size < 16)
        return fail(reason, QStringLiteral("the fmt chunk is %1 bytes, fewer than 16").arg(size));
    char bytes[26] = {};
    const qint64 wanted = size >= 26 ? 26 : 16;
    if (!readAt(device, offset, bytes, wanted))
        return fail(reason, QStringLiteral("the fmt chunk is cut short"));
    format.tag = qFromLittleEndian<quint16>(bytes);
    format.channels = qFromLittleEndian<quint16>(bytes + 2);
    format.rate = qFromLittleEndian<quint32>(bytes + 4);
    format.blockAlign = qFromLittleEndian<quint16>(bytes + 12);
    format.bits = qFromLittleEndian<quint16>(bytes + 14);
    if (format.tag == formatExtensible) {
        if (wanted < 26)
            return fail(reason, QStringLiteral("the extensible fmt chunk is cut short"));
        format.tag = qFromLittleEndian<quint16>(bytes + 24);  // the first two bytes of the sub-format
    }
    return true;
}

// A SYSTEMTIME as Windows writes it (year, month, day of week, day, hour, minute, second,
// millisecond), or left all zero by a writer that did not fill it in.
bool plausibleTime(const char *bytes)
{
    quint16 field[8];
    bool zero = true;
    for (int k = 0; k < 8; ++k) {
        field[k] = qFromLittleEndian<quint16>(bytes + 2 * k);
        zero = zero && field[k] == 0;
    }
    return zero
           || (field[0] >= 1601 && field[0] <= 30827 && field[1] >= 1 && field[1] <= 12 && field[2] <= 6
               && field[3] >= 1 && field[3] <= 31 && field[4] <= 23 && field[5] <= 59 && field[6] <= 59
               && field[7] <= 999);
}

// The centre of an auxi chunk, taken only from a chunk that reads like one: its times are dates
// (or zero), and its centre is not 0xFFFFFFFF, what an erased or never-written field holds. Any
// other 32-bit value (up to 4.29 GHz) is a frequency a receiver can be tuned to, so no tighter
// bound would tell garbage from a capture; the times do, as random bytes are almost never dates.
void readAuxiCenter(QIODevice &device, qint64 body, quint64 size, WavLayout &layout)
{
    char bytes[auxiMinimumSize];
    if (size < quint64(auxiMinimumSize) || !readAt(device, body, bytes, auxiMinimumSize)) {
        layout.warnings << QStringLiteral("the auxi chunk is too short to hold a centre frequency; no centre taken from it");
        return;
    }
    const quint32 hz = qFromLittleEndian<quint32>(bytes + auxiCenterOffset);
    if (hz == 0)
        return;  // the writer did not know the centre
    if (hz == 0xFFFFFFFFu || !plausibleTime(bytes) || !plausibleTime(bytes + 16)) {
        layout.warnings << QStringLiteral("the auxi chunk's centre frequency of %1 Hz is ignored: the chunk does not "
                                          "read as a receiver writes it").arg(hz);
        return;
    }
    layout.centerFrequency = double(hz);
}

bool resolutionOfFormat(const Format &format, int &resolution, QString *reason)
{
    if (format.channels != 2)
        return fail(reason, QStringLiteral("the WAV file has %1 channels; I/Q recordings have 2").arg(format.channels));
    if (format.tag == formatPcm && format.bits == 8)
        resolution = ResolutionU8;
    else if (format.tag == formatPcm && format.bits == 16)
        resolution = ResolutionS16;
    else if (format.tag == formatFloat && format.bits == 32)
        resolution = ResolutionF32;
    else
        return fail(reason, QStringLiteral("the WAV sample format (tag %1, %2 bits) is not one this program reads "
                                           "(8-bit unsigned, 16-bit, 32-bit float)").arg(format.tag).arg(format.bits));
    if (format.blockAlign != format.channels * format.bits / 8)
        return fail(reason, QStringLiteral("the WAV block align %1 does not fit %2 channels of %3 bits")
                                .arg(format.blockAlign).arg(format.channels).arg(format.bits));
    if (format.rate == 0 || format.rate > quint32(std::numeric_limits<int>::max()))
        return fail(reason, QStringLiteral("the WAV sample rate %1 Hz is outside 1 to 2147483647 Hz").arg(format.rate));
    return true;
}

} // namespace

bool looksLikeWav(QIODevice &device)
{
    char head[12];
    if (!readAt(device, 0, head, 12))
        return false;
    return (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0)
           && std::memcmp(head + 8, "WAVE", 4) == 0;
}

bool parseWavHeader(QIODevice &device, WavLayout &layout, QString *reason)
{
    layout = WavLayout();
    if (!looksLikeWav(device))
        return fail(reason, QStringLiteral("the file is not a RIFF/WAVE or RF64 file"));
    char head[4];
    readAt(device, 0, head, 4);
    const bool rf64 = std::memcmp(head, "RF64", 4) == 0;
    const qint64 fileSize = device.size();

    quint64 ds64DataSize = 0;
    bool haveDs64 = false;
    bool haveFormat = false;
    bool haveData = false;
    Format format;
    // Every chunk moves the walk on by at least its 8 header bytes, so the walk ends.
    for (qint64 offset = 12; offset + 8 <= fileSize;) {
        char chunk[8];
        if (!readAt(device, offset, chunk, 8))
            return fail(reason, QStringLiteral("the header is cut short"));
        const QByteArray id(chunk, 4);
        quint64 size = qFromLittleEndian<quint32>(chunk + 4);
        const qint64 body = offset + 8;

        if (id == "ds64") {
            char sizes[16];
            if (size < 16 || !readAt(device, body, sizes, 16))
                return fail(reason, QStringLiteral("the ds64 chunk is cut short"));
            ds64DataSize = qFromLittleEndian<quint64>(sizes + 8);
            haveDs64 = true;
        } else if (id == "fmt ") {
            if (!readFormat(device, body, size, format, reason))
                return false;
            haveFormat = true;
        } else if (id == "auxi") {
            readAuxiCenter(device, body, size, layout);
        } else if (id == "data") {
            if (rf64 && size == sizeInDs64) {
                if (!haveDs64)
                    return fail(reason, QStringLiteral("the RF64 file has no ds64 chunk before its data"));
                size = ds64DataSize;
            }
            if (!haveFormat)
                return fail(reason, QStringLiteral("the data chunk comes before the fmt chunk"));
            if (size > quint64(fileSize - body)) {
                // A capture cut short (the writer stopped before it set the sizes) keeps what it holds.
                layout.warnings << QStringLiteral("the data chunk claims %1 bytes, but only %2 follow in the file; "
                                                  "read to the end of the file").arg(size).arg(fileSize - body);
                size = quint64(fileSize - body);
            }
            layout.dataOffset = body;
            layout.dataBytes = qint64(size);
            haveData = true;
        }
        if (size > quint64(fileSize - body))
            break;  // a trailing chunk that runs past the end: nothing after it to read
        offset = body + qint64(size) + qint64(size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat)
        return fail(reason, QStringLiteral("the WAV file has no fmt chunk"));
    if (!haveData)
        return fail(reason, QStringLiteral("the WAV file has no data chunk"));
    if (!resolutionOfFormat(format, layout.resolution, reason))
        return false;
    layout.sampleRate = format.rate;
    return true;
}
