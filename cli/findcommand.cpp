/*
 * Searches each named recording for one preamble file and prints one CSV or JSON line per place
 * found, in recording order. The preamble file is first judged by its size alone. It is then read
 * once, when the first recording it fits into has been described. Every recording is tried even
 * after another fails, and places found before a failure are still printed. At the end, out of
 * memory outranks other failures, any failure outranks finding, and finding outranks nothing
 * found.
 */
#include "blocksearch.h"
#include "clicommands.h"
#include "clioptions.h"
#include "csvfield.h"
#include "jsonline.h"
#include "preamblecheck.h"
#include "preamblefile.h"
#include "recordingsearch.h"
#include "session.h"
#include "workerthreads.h"

#include <QFile>

#include <cstdio>
#include <new>

namespace {

// One place where a preamble starts in a recording.
struct FoundPreamble
{
    qint64 position = 0;  // sample index from the start of the recording
    double score = 0.0;   // the normalised correlation score there, 0 .. 1
};

// The find command's own options: tolerance turns on the search's frequency tolerance, and json
// picks JSON lines over CSV.
struct FindOptions
{
    QString preamble;
    double threshold = PreambleSearchSettings().threshold;  // least normalised score, as the window's
    bool tolerance = false;
    bool json = false;
};

// Fills the options from the parser. The preamble path is required. The threshold keeps its
// default unless --threshold is given, and then must lie above 0 and at most 1.
bool readFindOptions(const QCommandLineParser &parser, FindOptions &options, CliFailure &failure)
{
    options.preamble = parser.value(QStringLiteral("preamble"));
    options.tolerance = parser.isSet(QStringLiteral("tolerance"));
    options.json = parser.isSet(QStringLiteral("json"));
    if (options.preamble.isEmpty()) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--preamble"), QStringLiteral("no preamble given"));
        return false;
    }
    // The current threshold is passed as the default, so an absent option leaves the search
    // settings' own default in place.
    if (!readNumber(parser, QStringLiteral("threshold"), options.threshold, options.threshold, failure))
        return false;
    // Written as a negated conjunction so that a NaN, which fails both comparisons, is refused
    // too. For example, 1.0 passes and 0.0 does not.
    if (!(options.threshold > 0.0 && options.threshold <= 1.0)) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--threshold"),
                                 QStringLiteral("must be above 0 and at most 1"));
        return false;
    }
    return true;
}

// The failure a preamble check that did not pass stands for.
CliFailure preambleFailure(const QString &path, const PreambleCheck &check)
{
    // Missing, NotAFile and Empty get fixed texts, and every other status keeps the check's own
    // reason. Only OutOfMemory maps to the memory status.
    switch (check.status) {
    case PreambleCheck::Missing: return CliFailure::of(ExitStatus::Preamble, path, QStringLiteral("no such file"));
    case PreambleCheck::NotAFile: return CliFailure::of(ExitStatus::Preamble, path, QStringLiteral("not a regular file"));
    case PreambleCheck::Empty:
        return CliFailure::of(ExitStatus::Preamble, path, QStringLiteral("holds not one 16-bit I/Q sample"));
    case PreambleCheck::OutOfMemory: return CliFailure::of(ExitStatus::Memory, path, check.reason);
    default: return CliFailure::of(ExitStatus::Preamble, path, check.reason);
    }
}

// Builds the settings that both the size check and every search in runFind use, so both judge the
// preamble under the same lanes, threshold and tolerance.
RecordingSearchOptions searchOptions(const FindOptions &options)
{
    RecordingSearchOptions search;
    // Chunks scored side by side, one on every core, as the window's search does.
    search.lanes = coreCount();
    // The threshold is narrowed to float because the search settings hold it as float.
    search.settings.threshold = float(options.threshold);
    search.settings.frequencyTolerance = options.tolerance;
    return search;
}

// Searches the whole recording for the preamble, as the window's "Find in Recording" does.
// A recording that shrank while searched keeps what was found before, and fails all the same.
bool searchWholeRecording(const Recording &recording, const SampleBlock &preamble, const FindOptions &options,
                          QVector<FoundPreamble> &found, CliFailure &failure)
{
    RecordingSearchResult result;
    try {
        // The search runs inside try so that an allocation failure becomes a memory failure for
        // this recording, with nothing appended to found.
        result = searchRecording(recording, preamble, searchOptions(options));
    } catch (const std::bad_alloc &) {
        failure = CliFailure::of(ExitStatus::Memory, recording.path,
                                 QStringLiteral("out of memory searching for a preamble of %1 samples").arg(preamble.size()));
        return false;
    }
    // Positions and scores are parallel lists: index i of one matches index i of the other. Scores
    // are widened from float for printing.
    for (int i = 0; i < result.positions.size(); ++i)
        found.append(FoundPreamble{result.positions.at(i), double(result.scores.at(i))});
    // The places found were already appended above, so an unfinished search still hands them back
    // along with its failure.
    if (result.status != RecordingSearchResult::Finished) {
        failure = CliFailure::of(ExitStatus::FindFailed, recording.path, result.reason);
        return false;
    }
    return true;
}

// Formats one found place as a line ending in a newline. The time is the position divided by the
// rate: position 48000 at 2000000 samples a second gives 0.024 s, printed as 0.024000 in CSV. The
// CSV score is rounded to three decimals.
QByteArray foundLine(const Recording &recording, const FoundPreamble &found, bool json)
{
    const double seconds = double(found.position) / double(recording.sampleRate);
    if (json) {
        JsonLine line;
        line.add(QStringLiteral("path"), recording.path);
        line.add(QStringLiteral("position"), found.position);
        line.add(QStringLiteral("time_s"), seconds);
        line.add(QStringLiteral("score"), found.score);
        return (line.text() + QLatin1Char('\n')).toUtf8();
    }
    // The path as the file system spells it, byte for byte, so that a reader can open it.
    return QFile::encodeName(csvField(recording.path))
           + QStringLiteral(",%1,%2,%3\n")
                 .arg(found.position)
                 .arg(QString::number(seconds, 'f', 6), QString::number(found.score, 'f', 3))
                 .toUtf8();
}

void writeOut(const QByteArray &bytes)
{
    // One write per line, so that the lines of jobs sharing one output stay whole.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushing after each line puts it out at once, even while later recordings are still being
    // searched.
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
                                        QStringLiteral("Least normalised correlation score, above 0 and at most 1 (default 0.6)."),
                                        QStringLiteral("T")));
    parser.addOption(QCommandLineOption(QStringLiteral("tolerance"),
                                        QStringLiteral("Tolerate a frequency offset of up to 0.5 % of the rate between preamble and recording.")));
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
        // A parse stop with no recorded failure returns Ok. Any failure, a usage error included,
        // returns the find-failed status rather than its own.
        return failure.failed() ? ExitStatus::FindFailed : ExitStatus::Ok;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        reportFailure(command, CliFailure::of(ExitStatus::Usage, QString(), QStringLiteral("no recording given")));
        return ExitStatus::FindFailed;
    }
    // The preamble is judged by its size first, and read only once a recording it fits in is there.
    const RecordingSearchOptions search = searchOptions(options);
    PreambleSearchPlan plan;
    // The plan lets the check price the search from the preamble's length alone: bytes gives the
    // memory a search for n samples would take under these settings, and name describes that work
    // for a message.
    plan.bytes = [&search](qint64 n) { return recordingSearchBytes(n, search); };
    plan.name = [](qint64 n) { return QStringLiteral("searching for a preamble of %1 samples").arg(n); };
    const PreambleCheck sized = checkPreambleFile(options.preamble, plan);
    // Nothing has been printed yet, so a preamble that is missing, empty or too large to search
    // ends the command before the CSV header.
    if (!sized.ready()) {
        failure = preambleFailure(options.preamble, sized);
        reportFailure(command, failure);
        return failure.status == ExitStatus::Memory ? ExitStatus::Memory : ExitStatus::FindFailed;
    }
    const qint64 preambleSamples = sized.samples;
    bool preambleRead = false;

    if (!options.json)
        writeOut(QByteArrayLiteral("path,position,time_s,score\n"));
    bool anyFound = false;
    int failedStatus = ExitStatus::Ok;
    for (const QString &path : files) {
        Recording recording;
        QVector<FoundPreamble> found;
        CliFailure fileFailure;
        bool searched = describeRecording(path, recordingOptions, recording, fileFailure);
        if (searched) {
            // A preamble longer than the recording is a failure for that recording only, and the
            // loop goes on with the next one. The size comes from the earlier check, so no samples
            // need to have been read.
            const QString tooLong = preambleLengthRefusal(preambleSamples, recording.sampleCount, QStringLiteral("the recording"));
            if (!tooLong.isEmpty()) {
                fileFailure = CliFailure::of(ExitStatus::Preamble, path, tooLong);
                searched = false;
            }
        }
        // The preamble is read only once, at the first recording that passed the length check,
        // with the tolerance method the search settings imply. If that read fails, the whole
        // command stops at once.
        if (searched && !preambleRead) {
            const PreambleCheck read = readCheckedPreamble(options.preamble, toleranceMethod(search.settings), preamble);
            if (!read.ready()) {
                reportFailure(command, preambleFailure(options.preamble, read));
                return ExitStatus::FindFailed;
            }
            preambleRead = true;
        }
        if (searched)
            searched = searchWholeRecording(recording, preamble, options, found, fileFailure);
        // What was found is printed even when the search ended early.
        for (const FoundPreamble &one : qAsConst(found))
            writeOut(foundLine(recording, one, options.json));
        anyFound = anyFound || !found.isEmpty();
        if (!searched) {
            reportFailure(command, fileFailure);
            // Once the memory status is set it stays; any other failure sets find-failed. For
            // example, a first file that cannot be described and a second one that runs out of
            // memory end with the memory status.
            if (failedStatus != ExitStatus::Memory)
                failedStatus = fileFailure.status == ExitStatus::Memory ? ExitStatus::Memory : ExitStatus::FindFailed;
        }
    }
    // Any failure outranks places found. A first recording with two places and a second that
    // cannot be read end with the failure status, even though both lines were printed.
    if (failedStatus != ExitStatus::Ok)
        return failedStatus;
    return anyFound ? ExitStatus::Ok : ExitStatus::NothingFound;
}
