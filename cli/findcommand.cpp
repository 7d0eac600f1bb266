#include "clicommands.h"
#include "clioptions.h"
#include "jsonline.h"
#include "blockfile.h"
#include "preamblefile.h"
#include "preamblesearch.h"
#include "session.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {

// One place where a preamble starts in a recording.
struct FoundPreamble
{
    qint64 position = 0;  // sample index from the start of the recording
    double score = 0.0;   // the correlation peak over the mean correlation of its block
};

struct FindOptions
{
    QString preamble;
    double threshold = 5.0;  // times the mean correlation magnitude, as the window's search
    bool tolerance = false;
    bool json = false;
};

bool readFindOptions(const QCommandLineParser &parser, FindOptions &options, CliFailure &failure)
{
    options.preamble = parser.value(QStringLiteral("preamble"));
    options.tolerance = parser.isSet(QStringLiteral("tolerance"));
    options.json = parser.isSet(QStringLiteral("json"));
    if (options.preamble.isEmpty()) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--preamble"), QStringLiteral("no preamble given"));
        return false;
    }
    if (!readNumber(parser, QStringLiteral("threshold"), 5.0, options.threshold, failure))
        return false;
    if (options.threshold <= 0.0) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--threshold"), QStringLiteral("must be above 0"));
        return false;
    }
    return true;
}

// The preamble, read once for all recordings: a regular file of 16-bit I/Q, at least one sample.
bool readPreamble(const QString &path, SampleBlock &preamble, CliFailure &failure)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        failure = CliFailure::of(ExitStatus::Preamble, path, info.exists() ? QStringLiteral("not a regular file")
                                                                           : QStringLiteral("no such file"));
        return false;
    }
    if (!readPreambleFile(path, preamble)) {
        failure = CliFailure::of(ExitStatus::Preamble, path, QStringLiteral("cannot be opened for reading"));
        return false;
    }
    if (preamble.isEmpty()) {
        failure = CliFailure::of(ExitStatus::Preamble, path, QStringLiteral("holds not one 16-bit I/Q sample"));
        return false;
    }
    return true;
}

// The strongest index of every run of magnitudes above factor × their mean, runs separated by
// gaps of more than 1000 indices: the window's peak picking with a chosen factor.
QVector<int> peakIndices(const QVector<float> &magnitudes, double factor, double &mean)
{
    double sum = 0.0;
    for (float m : magnitudes)
        sum += m;
    mean = magnitudes.isEmpty() ? 0.0 : sum / magnitudes.size();
    const float threshold = float(factor * mean);
    QVector<int> peaks;
    int last = -1;
    for (int n = 0; n < magnitudes.size(); ++n) {
        if (!(magnitudes[n] > threshold))
            continue;
        if (peaks.isEmpty() || n - last > 1000)
            peaks.append(n);
        else if (magnitudes[n] > magnitudes[peaks.last()])
            peaks.last() = n;
        last = n;
    }
    return peaks;
}

// Searches the whole recording with the block search, block after block. Every block owns a run
// of start positions and reads L − 1 samples past it, so that a preamble across a boundary is
// whole in the block that owns its start and is found once.
bool searchRecording(const Recording &recording, const SampleBlock &preamble, const FindOptions &options,
                     QVector<FoundPreamble> &found, CliFailure &failure)
{
    const qint64 length = preamble.size();
    const qint64 owned = std::max<qint64>(qint64(1) << 20, 8 * length);
    if (!correlationFits(owned + length - 1, length)) {
        failure = CliFailure::of(ExitStatus::FindFailed, options.preamble, QStringLiteral("too long to search with"));
        return false;
    }
    Session session;
    session.openRecording(recording);
    const qint64 total = session.recording().sampleCount;
    SampleBlock block;
    SampleBlock correlation;
    QVector<float> magnitudes;
    for (qint64 start = 0; start + length <= total; start += owned) {
        const qint64 count = std::min(owned + length - 1, total - start);
        const BlockReadResult read = readBlockFile(recording.path, recording.resolution, start, count, false, block);
        if (read.status != BlockReadResult::Read) {
            failure = CliFailure::of(ExitStatus::FindFailed, recording.path,
                                     read.reason.isEmpty() ? QStringLiteral("cannot be opened for reading") : read.reason);
            return false;
        }
        if (!crossCorrelate(block, preamble, correlation)) {
            failure = CliFailure::of(ExitStatus::FindFailed, recording.path, QStringLiteral("the correlation cannot be held"));
            return false;
        }
        correlationMagnitudes(correlation, magnitudes);
        double mean = 0.0;
        const QVector<int> peaks = peakIndices(magnitudes, options.threshold, mean);
        // Peaks come in ascending lag, so positions (K − n) in descending order: collect, then sort.
        QVector<FoundPreamble> here;
        for (int n : peaks) {
            const qint64 position = qint64(block.size()) - n;
            // Only whole copies that start in the run this block owns.
            if (position < 0 || position >= owned || position + length > block.size())
                continue;
            here.append(FoundPreamble{start + position, mean > 0.0 ? magnitudes[n] / mean : 0.0});
        }
        std::reverse(here.begin(), here.end());
        found += here;
    }
    return true;
}

QString foundLine(const Recording &recording, const FoundPreamble &found, bool json)
{
    const double seconds = double(found.position) / double(recording.sampleRate);
    if (json) {
        JsonLine line;
        line.add(QStringLiteral("path"), recording.path);
        line.add(QStringLiteral("position"), found.position);
        line.add(QStringLiteral("time_s"), seconds);
        line.add(QStringLiteral("score"), found.score);
        return line.text() + QLatin1Char('\n');
    }
    // A path with a comma or a quote is quoted as CSV quotes it.
    QString path = recording.path;
    if (path.contains(QLatin1Char(',')) || path.contains(QLatin1Char('"')) || path.contains(QLatin1Char('\n')))
        path = QLatin1Char('"') + path.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return QStringLiteral("%1,%2,%3,%4\n")
        .arg(path)
        .arg(found.position)
        .arg(QString::number(seconds, 'f', 6), QString::number(found.score, 'f', 3));
}

void writeOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // One write per line, so that the lines of jobs sharing one output stay whole.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int runFind(const QStringList &arguments)
{
    const QString command = QStringLiteral("find");
    QCommandLineParser parser;
    prepareParser(parser, QStringLiteral("Searches whole recordings for a preamble with the window's search. Prints "
                                         "path,position,time_s,score lines. Exit status 0: found, 1: nothing found, "
                                         "2: an error."));
    parser.addOption(QCommandLineOption(QStringLiteral("preamble"), QStringLiteral("The preamble: 16-bit I/Q."),
                                        QStringLiteral("P")));
    parser.addOption(QCommandLineOption(QStringLiteral("threshold"),
                                        QStringLiteral("Detection threshold, times the mean correlation (default 5)."),
                                        QStringLiteral("T")));
    parser.addOption(QCommandLineOption(QStringLiteral("tolerance"),
                                        QStringLiteral("Tolerate a frequency offset between preamble and recording.")));
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("One JSON object per line, no header.")));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Recordings to search."), QStringLiteral("FILE..."));

    CliFailure failure;
    RecordingOptions recordingOptions;
    FindOptions options;
    SampleBlock preamble;
    if (!parseArguments(parser, arguments, failure) || !readRecordingOptions(parser, recordingOptions, failure)
        || !readFindOptions(parser, options, failure)) {
        if (failure.failed())
            reportFailure(command, failure);
        return failure.failed() ? ExitStatus::FindFailed : ExitStatus::Ok;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        reportFailure(command, CliFailure::of(ExitStatus::Usage, QString(), QStringLiteral("no recording given")));
        return ExitStatus::FindFailed;
    }
    if (!readPreamble(options.preamble, preamble, failure)) {
        reportFailure(command, failure);
        return ExitStatus::FindFailed;
    }

    if (!options.json)
        writeOut(QStringLiteral("path,position,time_s,score\n"));
    bool anyFound = false;
    bool anyFailed = false;
    for (const QString &path : files) {
        Recording recording;
        QVector<FoundPreamble> found;
        CliFailure fileFailure;
        if (!describeRecording(path, recordingOptions, recording, fileFailure)
            || !searchRecording(recording, preamble, options, found, fileFailure)) {
            reportFailure(command, fileFailure);
            anyFailed = true;
            continue;
        }
        for (const FoundPreamble &one : qAsConst(found))
            writeOut(foundLine(recording, one, options.json));
        anyFound = anyFound || !found.isEmpty();
    }
    if (anyFailed)
        return ExitStatus::FindFailed;
    return anyFound ? ExitStatus::Ok : ExitStatus::NothingFound;
}
