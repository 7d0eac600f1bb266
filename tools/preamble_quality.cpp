// Measures the preamble search on generated recordings (tools/packetrecording.h): for preambles
// of 256 and 1024 samples, OOK and 2-FSK packets, with and without frequency offsets, and every
// tolerance method, the recall, the precision and the error of the found starts.
//   preamble_quality [RECORDINGS_PER_CASE (default 10)] [THRESHOLD (default 0.6)]
// A found position counts as a hit when it lies within L/2 of the start of a packet whose
// preamble is wholly in the recording (each packet at most once); positions on packets cut by
// the recording's start or end count neither way; every other position is a false find.
#include "packetrecording.h"
#include "preamblefile.h"
#include "recordingsearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Sums over all recordings of one case; packets counts only packets whose preamble is whole.
struct Tally
{
    int packets = 0;
    int hits = 0;
    int falseFinds = 0;
    qint64 maxError = 0;
    int within4 = 0;
    double seconds = 0;
};

// Each found position goes to the first packet whose window, from L/2 before its start to its end,
// contains it. No window means a false find; a cut packet means the position is ignored. With L =
// 256 and a packet at 1000 of 600 samples, 900 is a hit (error −100), while 1300 is a false find
// (error 300 > 128).
void score(const PacketRecording::Recording &rec, int length, const QVector<qint64> &found, Tally &tally)
{
    QVector<bool> taken(rec.packets.size(), false);
    for (const PacketRecording::Packet &p : rec.packets)
        tally.packets += p.whole;
    for (qint64 position : found) {
        int best = -1;
        for (int i = 0; i < rec.packets.size(); ++i) {
            const PacketRecording::Packet &p = rec.packets[i];
            if (position >= p.start - length / 2 && position <= p.start + p.length) {
                best = i;
                break;
            }
        }
        if (best < 0) {
            if (qEnvironmentVariableIsSet("QUALITY_VERBOSE"))
                std::fprintf(stderr, "false find at %lld\n", static_cast<long long>(position));
            ++tally.falseFinds;
            continue;
        }
        const PacketRecording::Packet &p = rec.packets[best];
        // Finds on packets cut by the recording's edges count neither as hits nor as false finds.
        if (!p.whole)
            continue;
        const qint64 error = position - p.start;
        // A second find on a packet already taken counts as false, so each packet is hit at most
        // once.
        if (std::abs(error) > length / 2 || taken[best]) {
            if (qEnvironmentVariableIsSet("QUALITY_VERBOSE"))
                std::fprintf(stderr, "false find at %lld, packet at %lld of %d%s\n", static_cast<long long>(position),
                             static_cast<long long>(p.start), p.length, taken[best] ? ", found already" : "");
            ++tally.falseFinds;
            continue;
        }
        taken[best] = true;
        ++tally.hits;
        tally.maxError = std::max(tally.maxError, std::abs(error));
        tally.within4 += std::abs(error) <= 4;
    }
}

const char *methodName(ToleranceMethod m)
{
    switch (m) {
    case ToleranceMethod::Off: return "off";
    case ToleranceMethod::Differential: return "differential";
    }
    return "";
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // At least one recording per case; a non-numeric argument reads as 0 and becomes 1.
    const int perCase = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const float threshold = argc > 2 ? float(std::atof(argv[2])) : 0.6f;
    // One temporary file is rewritten for each recording, and the folder is removed when dir goes
    // out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("packets.raw"));
    std::printf("%-5s %-4s %-8s %-13s %8s %8s %9s %9s %9s %8s\n", "L", "keys", "offsets", "method", "packets",
                "recall", "precision", "max err", "err <= 4", "s/rec");
    for (int length : {256, 1024}) {
        for (auto keying : {PacketRecording::Keying::Ook, PacketRecording::Keying::Fsk}) {
            for (bool offsets : {false, true}) {
                for (auto method : {ToleranceMethod::Off, ToleranceMethod::Differential}) {
                    Tally tally;
                    for (int r = 0; r < perCase; ++r) {
                        // The seed is built from the case and the run index, so each case and run
                        // gets its own reproducible recording.
                        const quint64 seed = 1000 * quint64(length) + 100 * int(keying) + 10 * int(offsets) + quint64(r) * 7919;
                        const PacketRecording::Recording rec = PacketRecording::generate(seed, length, keying, offsets);
                        QFile file(path);
                        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                            || file.write(PacketRecording::toInt16(rec.samples)) < 0) {
                            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                            return 2;
                        }
                        file.close();
                        // The preamble passes through the same 16-bit bytes that make_packets
                        // writes to preamble.pre, so the search sees the same preamble a file
                        // would give it.
                        const SampleBlock preamble = preambleFromBytes(
                            PacketRecording::toInt16(rec.preamble, PacketRecording::PreambleFileAmplitude));
                        Recording recording;
                        recording.path = path;
                        RecordingSearchOptions options;
                        options.settings.threshold = threshold;
                        options.method = method;
                        options.methodChosen = true;
                        QElapsedTimer timer;
                        timer.start();
                        const RecordingSearchResult result = searchRecording(recording, preamble, options);
                        // Only the search is timed, not generating or writing the recording.
                        tally.seconds += timer.nsecsElapsed() * 1e-9;
                        score(rec, length, result.positions, tally);
                    }
                    // Recall is hits over whole packets, and precision is hits over all counted
                    // finds. Each divisor is at least 1, so an empty case prints 0 rather than
                    // dividing by zero.
                    const int found = tally.hits + tally.falseFinds;
                    std::printf("%-5d %-4s %-8s %-13s %8d %7.1f%% %8.1f%% %9lld %8.1f%% %8.3f\n", length,
                                keying == PacketRecording::Keying::Ook ? "OOK" : "FSK", offsets ? "±0.5%" : "none",
                                methodName(method), tally.packets, 100.0 * tally.hits / std::max(1, tally.packets),
                                100.0 * tally.hits / std::max(1, found), static_cast<long long>(tally.maxError),
                                100.0 * tally.within4 / std::max(1, tally.hits), tally.seconds / perCase);
                    // Flushes each row as soon as its case is done, since long runs would
                    // otherwise show nothing for a while.
                    std::fflush(stdout);
                }
            }
        }
    }
    return 0;
}
