/*
 * Sets up and reads the options every subcommand shares, and turns a path into a Recording. A
 * subcommand calls prepareParser, adds its own options, then parseArguments, readRecordingOptions
 * and its own readInteger or readNumber calls, and finally describeRecording for each file. Each
 * reader returns false with failure filled in and leaves the reporting and the exit status to its
 * caller. formatWord and resolutionOfWord translate between the four format words and resolutions.
 */
#include "clioptions.h"

#include "rawsamples.h"
#include "recordingdescription.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>

namespace {

// The same strings register these options and read them back, so one name serves both.
const QString rateOption = QStringLiteral("rate");
const QString formatOption = QStringLiteral("format");

} // namespace

void prepareParser(QCommandLineParser &parser, const QString &description)
{
    parser.setApplicationDescription(description);
    // With this mode "-rate 2000000" is read as --rate, while "-r" stays the short option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addOption(QCommandLineOption({QStringLiteral("r"), rateOption},
                                        QStringLiteral("Sample rate in Hz, for recordings that do not say it."),
                                        QStringLiteral("RATE")));
    parser.addOption(QCommandLineOption(formatOption,
                                        QStringLiteral("Sample format (cu8, cs8, cs16, cf32), for recordings that do "
                                                       "not say it."),
                                        QStringLiteral("F")));
}

bool parseArguments(QCommandLineParser &parser, const QStringList &arguments, CliFailure &failure)
{
    // The subcommand's name stands where the parser expects the program's.
    if (!parser.parse(arguments.mid(1))) {
        // A parse error names no subject; the parser's own text is the reason.
        failure = CliFailure::of(ExitStatus::Usage, QString(), parser.errorText());
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // The usage line names the program and the subcommand, not the path the program ran as.
        QString help = parser.helpText();
        // For example "Usage: ./tarvix-cli [options] FILE..." becomes "Usage: tarvix-cli demod
        // [options] FILE..."; 7 is the length of "Usage: ", and the text is left as it is when
        // that shape is not found.
        const int options = help.indexOf(QStringLiteral(" [options]"));
        if (help.startsWith(QStringLiteral("Usage: ")) && options > 0)
            help.replace(7, options - 7, QStringLiteral("tarvix-cli ") + arguments.value(1));
        const QByteArray text = help.toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        // False with failure still Ok tells the caller to stop and exit successfully.
        return false;
    }
    return true;
}

bool readInteger(const QCommandLineParser &parser, const QString &name, qint64 low, qint64 high, qint64 fallback,
                 qint64 &value, CliFailure &failure)
{
    // The fallback is used as it is, even outside [low, high]; the rate's fallback 0 lies below
    // its low of 1 and stands for "not given".
    if (!parser.isSet(name)) {
        value = fallback;
        return true;
    }
    const QString text = parser.value(name);
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok);
    // toLongLong takes only whole decimal numbers, so "--rate 2e6" fails here and must be written
    // 2000000.
    if (!ok || parsed < low || parsed > high) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--") + name,
                                 QStringLiteral("\"%1\" is not a whole number from %2 to %3").arg(text).arg(low).arg(high));
        return false;
    }
    value = parsed;
    return true;
}

bool readNumber(const QCommandLineParser &parser, const QString &name, double fallback, double &value,
                CliFailure &failure)
{
    if (!parser.isSet(name)) {
        value = fallback;
        return true;
    }
    const QString text = parser.value(name);
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    // Only finiteness is checked; any range is left to the caller, as demod does for
    // --symbol-rate.
    if (!ok || !std::isfinite(parsed)) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--") + name,
                                 QStringLiteral("\"%1\" is not a number").arg(text));
        return false;
    }
    value = parsed;
    return true;
}

QString formatWord(int resolution)
{
    switch (resolution) {
    case ResolutionU8: return QStringLiteral("cu8");
    case ResolutionS8: return QStringLiteral("cs8");
    case ResolutionS16: return QStringLiteral("cs16");
    case ResolutionF32: return QStringLiteral("cf32");
    default: return QString();
    }
}

int resolutionOfWord(const QString &word)
{
    // Matching through formatWord keeps both directions in step; any other word, including an
    // empty one, gives 0.
    for (int resolution : {ResolutionU8, ResolutionS8, ResolutionS16, ResolutionF32}) {
        if (word == formatWord(resolution))
            return resolution;
    }
    return 0;
}

bool readRecordingOptions(const QCommandLineParser &parser, RecordingOptions &options, CliFailure &failure)
{
    if (parser.isSet(formatOption)) {
        const QString word = parser.value(formatOption);
        options.resolution = resolutionOfWord(word);
        // 0 is also RecordingOptions' "not given" value, so an unknown word is caught here.
        if (options.resolution == 0) {
            failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--format"),
                                     QStringLiteral("\"%1\" is no sample format; give cu8, cs8, cs16 or cf32").arg(word));
            return false;
        }
        // Two bytes a sample is what tells that the block reader knows unsigned 8-bit samples.
        if (options.resolution == ResolutionU8 && bytesPerSample(ResolutionU8) != 2) {
            failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--format"),
                                     QStringLiteral("cu8 recordings cannot be read by this build"));
            return false;
        }
    }
    qint64 rate = 0;
    // A rate runs from 1 to the largest int; when absent it stays 0 so the file may say it.
    if (!readInteger(parser, rateOption, 1, std::numeric_limits<int>::max(), 0, rate, failure))
        return false;
    options.sampleRate = rate;
    return true;
}

bool describeRecording(const QString &path, const RecordingOptions &given, Recording &recording,
                       CliFailure &failure, RecordingDescription *description)
{
    // The checks come in this order so each case has its own reason: missing, then not a regular
    // file (a directory, say), then unreadable.
    const QFileInfo info(path);
    if (!info.exists()) {
        failure = CliFailure::of(ExitStatus::InputFile, path, QStringLiteral("no such file"));
        return false;
    }
    if (!info.isFile()) {
        failure = CliFailure::of(ExitStatus::InputFile, path, QStringLiteral("not a regular file"));
        return false;
    }
    QFile file(path);
    // Opened only to learn whether it can be read; the system's error text becomes the reason.
    if (!file.open(QIODevice::ReadOnly)) {
        failure = CliFailure::of(ExitStatus::InputFile, path, file.errorString());
        return false;
    }
    file.close();

    // What the files say is taken first (metadata, header, suffix, name); the options override it.
    RecordingRequest request;
    request.resolution = given.resolution;
    request.sampleRate = given.sampleRate;
    const RecordingDescription described = describeRecordingFile(path, request);
    if (described.status == RecordingDescription::Failed) {
        // A failure of the recording itself is reported under the name the user gave.
        const bool named = QFileInfo(path).absoluteFilePath() == described.file;
        failure = CliFailure::of(ExitStatus::InputFile, named ? path : described.file, described.reason);
        return false;
    }
    recording = described.recording;
    // The description is filled even when the format or rate checks below fail.
    if (description)
        *description = described;
    // These checks come after the options were merged in, so a zero means neither the file nor the
    // options gave it.
    if (recording.resolution == 0) {
        failure = CliFailure::of(ExitStatus::FormatUnknown, path,
                                 QStringLiteral("the sample format is not known; give --format cu8, cs8, cs16 or cf32"));
        return false;
    }
    if (recording.sampleRate <= 0) {
        failure = CliFailure::of(ExitStatus::FormatUnknown, path,
                                 QStringLiteral("the sample rate is not known; give -r RATE"));
        return false;
    }
    return true;
}
