/*
 * Describes each named recording, in the order given, as a block of text or as one JSON line. Each
 * path goes through describeRecording, its warnings are reported, and the result is opened in a
 * fresh Session, whose view of the recording is what gets printed. A recording that fails is
 * reported and skipped, and the returned status is that of the first failure.
 */
#include "clicommands.h"
#include "clifailure.h"
#include "clioptions.h"
#include "jsonline.h"
#include "recordingdescription.h"
#include "session.h"
#include "visibletext.h"

#include <cstdio>

namespace {

// Divides samples by the rate: 1000000 samples at 250000 samples a second give 4 s. A rate of zero
// or less gives 0 rather than dividing by it.
double durationSeconds(const Recording &recording)
{
    return recording.sampleRate > 0 ? double(recording.sampleCount) / double(recording.sampleRate) : 0.0;
}

// An empty source is printed as the word none.
QString sourceWord(const QString &source) { return source.isEmpty() ? QStringLiteral("none") : source; }

// Builds the text form: the path on its own line, then one indented line per field. The centre
// frequency is given in whole hertz with its source, or as none.
QString infoText(const Recording &recording, const RecordingDescription &described)
{
    // The centre is formatted before the template is filled, so its source word arrives as one
    // finished value.
    const QString centre = recording.hasCenterFrequency()
                               ? QStringLiteral("%1 Hz (%2)").arg(QString::number(recording.centerFrequency, 'f', 0),
                                                                  sourceWord(recording.centerSource))
                               : QStringLiteral("none");
    // Text for people: the name's controls are shown, not obeyed; it stands apart from the
    // placeholders, so that a % in it is not one.
    return visibleText(recording.path)
           + QStringLiteral("\n"
                            "  format: %1 (%2)\n"
                            "  sample rate: %3 Hz (%4)\n"
                            "  centre frequency: %5\n"
                            "  samples: %6\n"
                            "  duration: %7 s\n"
                            "  annotations: %8\n"
                            "  skipped annotations: %9\n")
                 .arg(formatWord(recording.resolution), sourceWord(recording.formatSource))
                 .arg(recording.sampleRate)
                 .arg(sourceWord(recording.rateSource), centre)
                 .arg(recording.sampleCount)
                 .arg(QString::number(durationSeconds(recording), 'f', 3))
                 .arg(described.annotations.size())
                 .arg(described.skippedAnnotations);
}

// Builds the JSON form as one line with the same fields, a null centre frequency when there is
// none, and the sources as a nested object.
QString infoJson(const Recording &recording, const RecordingDescription &described)
{
    JsonLine sources;
    sources.add(QStringLiteral("format"), recording.formatSource);
    sources.add(QStringLiteral("sample_rate"), recording.rateSource);
    if (recording.hasCenterFrequency())
        sources.add(QStringLiteral("center_frequency"), recording.centerSource);
    else
        sources.addNull(QStringLiteral("center_frequency"));

    JsonLine line;
    line.add(QStringLiteral("path"), recording.path);
    line.add(QStringLiteral("format"), formatWord(recording.resolution));
    line.add(QStringLiteral("sample_rate"), recording.sampleRate);
    if (recording.hasCenterFrequency())
        line.add(QStringLiteral("center_frequency"), recording.centerFrequency);
    else
        line.addNull(QStringLiteral("center_frequency"));
    line.add(QStringLiteral("samples"), recording.sampleCount);
    line.add(QStringLiteral("duration_s"), durationSeconds(recording));
    // The sources object is already JSON text, so it is inserted raw rather than quoted as a
    // string.
    line.addRaw(QStringLiteral("source"), sources.text());
    // The counts are cast to qint64 so that the integer overload of add is chosen.
    line.add(QStringLiteral("annotations"), qint64(described.annotations.size()));
    line.add(QStringLiteral("skipped_annotations"), qint64(described.skippedAnnotations));
    return line.text() + QLatin1Char('\n');
}

} // namespace

int runInfo(const QStringList &arguments)
{
    const QString command = QStringLiteral("info");
    QCommandLineParser parser;
    prepareParser(parser, QStringLiteral("Describes recordings: format, sample rate, capture centre, samples, duration, "
                                         "and where each came from (suffix, name, sigmf, wav, option)."));
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("One JSON object per line.")));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Recordings to describe."), QStringLiteral("FILE..."));

    CliFailure failure;
    RecordingOptions options;
    if (!parseArguments(parser, arguments, failure) || !readRecordingOptions(parser, options, failure)) {
        if (failure.failed())
            reportFailure(command, failure);
        return failure.status;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        reportFailure(command, CliFailure::of(ExitStatus::Usage, QString(), QStringLiteral("no recording given")));
        return ExitStatus::Usage;
    }

    // Every file is described even when an earlier one fails; the first failure sets the status.
    int status = ExitStatus::Ok;
    const bool json = parser.isSet(QStringLiteral("json"));
    bool first = true;
    for (const QString &path : files) {
        Recording recording;
        RecordingDescription described;
        CliFailure fileFailure;
        // The description is passed too; it supplies the annotation counts and the warnings used
        // below.
        if (!describeRecording(path, options, recording, fileFailure, &described)) {
            reportFailure(command, fileFailure);
            if (status == ExitStatus::Ok)
                status = fileFailure.status;
            continue;
        }
        // What was left out to describe the rest: said, but no failure.
        for (const QString &warning : qAsConst(described.warnings))
            reportWarning(command, described.file, warning);
        Session session;
        session.openRecording(recording);
        QString text = json ? infoJson(session.recording(), described) : infoText(session.recording(), described);
        // In text form, a blank line separates one recording from the next, and JSON lines need no
        // separator. first is cleared only after a recording is printed, so a failed first file
        // adds no leading blank line.
        if (!json && !first)
            text.prepend(QLatin1Char('\n'));
        first = false;
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
    // Output is flushed once at the end, after each recording's bytes were written with a single
    // fwrite.
    std::fflush(stdout);
    return status;
}
