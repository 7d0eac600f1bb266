// Writes one recording of preamble-led packets into a folder, for trying the preamble search:
//   make_packets FOLDER [SEED] [PREAMBLE_LENGTH] [ook|fsk] [offsets: 0|1]
// FOLDER/packets.raw   16-bit I/Q
// FOLDER/preamble.pre  the preamble alone, 16-bit I/Q
// FOLDER/packets.csv   the truth: start,length,snr_db,offset,whole per packet
#include "packetrecording.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Truncates the file and succeeds only if every byte was written. Otherwise it prints QFile's
// error text.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: make_packets FOLDER [SEED] [PREAMBLE_LENGTH] [ook|fsk] [0|1]\n");
        return 2;
    }
    const QDir folder(args.at(1));
    // toULongLong gives 0 for a word that is not a number, so a bad seed quietly becomes seed 0.
    const quint64 seed = args.value(2, QStringLiteral("1")).toULongLong();
    // The preamble length is clamped to the range 8 to 65536. A word that is not a number reads as
    // 0 and becomes 8.
    const int length = qBound(8, args.value(3, QStringLiteral("256")).toInt(), 1 << 16);
    // Any word other than "fsk" selects OOK, and only "1" enables offsets.
    const auto keying = args.value(4) == QStringLiteral("fsk") ? PacketRecording::Keying::Fsk
                                                               : PacketRecording::Keying::Ook;
    const bool offsets = args.value(5) == QStringLiteral("1");
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
        return 2;
    }
    const PacketRecording::Recording rec = PacketRecording::generate(seed, length, keying, offsets);
    // Packets are written at their generated scale. The preamble is at unit amplitude, so it is
    // scaled by PreambleFileAmplitude to fill the 16-bit range.
    const bool ok = write(folder.filePath(QStringLiteral("packets.raw")), PacketRecording::toInt16(rec.samples))
                    && write(folder.filePath(QStringLiteral("preamble.pre")),
                             PacketRecording::toInt16(rec.preamble, PacketRecording::PreambleFileAmplitude))
                    && write(folder.filePath(QStringLiteral("packets.csv")), PacketRecording::truthCsv(rec).toUtf8());
    return ok ? 0 : 2;
}
