/*
 * Runs the demod subcommand. It reads the shared and demod options, then takes each file in turn:
 * describes the recording, and either demodulates the one span given by --start and --size or
 * scans for bursts and demodulates each, writing one CSV or JSON line per burst to standard output
 * as it goes. A failing file is reported on standard error and the loop goes on with the next.
 * anyDecoded is passed down through demodulateFile and demodulateSpan and only ever turned true.
 * The exit status is find's: 2 if anything failed, else 0 if any burst decoded, else 1.
 */
#include "burstdemodulator.h"
#include "burstreading.h"
#include "clicommands.h"
#include "clioptions.h"
#include "csvfield.h"
#include "demodulation.h"
#include "jsonline.h"
#include "scandemodulation.h"

#include <cmath>
#include <cstdio>

namespace {

// The columns follow the CSV fields of demodLine in order; the hex lists appear only in JSON, so
// changing one side means changing the other.
const char csvHeader[] = "path,start,samples,modulation,coding,symbol_rate,short_us,long_us,rows\n";

struct DemodOptions
{
    DemodSettings settings;
    bool json = false;
    // True when either --start or --size is given; readDemodOptions then demands both.
    bool span = false;
    qint64 start = 0;
    // 0 while unset; a given size is at least 2.
    qint64 size = 0;
};

bool readModulation(const QCommandLineParser &parser, DemodOptions &options, CliFailure &failure)
{
    if (!parser.isSet(QStringLiteral("modulation")))
        return true;
    const QString word = parser.value(QStringLiteral("modulation"));
    // A word is taken only when it equals modulationName of one of the three; when the option is
    // absent settings.modulation keeps its default.
    for (Modulation m : {Modulation::Ook, Modulation::Fsk, Modulation::Psk})
        if (word == modulationName(m)) {
            options.settings.modulation = m;
            return true;
        }
    failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--modulation"),
                             QStringLiteral("\"%1\" is none of ook, fsk, psk").arg(word));
    return false;
}

bool readCoding(const QCommandLineParser &parser, DemodOptions &options, CliFailure &failure)
{
    if (!parser.isSet(QStringLiteral("coding")))
        return true;
    const QString word = parser.value(QStringLiteral("coding"));
    options.settings.coding = lineCodingNamed(word);
    // lineCodingNamed's None is taken as an unknown word, so --coding can only select a coding
    // other than None.
    if (options.settings.coding != LineCoding::None)
        return true;
    failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--coding"),
                             QStringLiteral("\"%1\" is none of nrz, manchester, pwm, ppm").arg(word));
    return false;
}

bool readDemodOptions(const QCommandLineParser &parser, DemodOptions &options, CliFailure &failure)
{
    options.json = parser.isSet(QStringLiteral("json"));
    // Either option alone sets span, so a lone one is caught below instead of being ignored.
    options.span = parser.isSet(QStringLiteral("start")) || parser.isSet(QStringLiteral("size"));
    if (!readModulation(parser, options, failure) || !readCoding(parser, options, failure)
        || !readInteger(parser, QStringLiteral("start"), 0, std::numeric_limits<qint64>::max(), 0, options.start, failure)
        || !readInteger(parser, QStringLiteral("size"), 2, largestDecodedBurst, 0, options.size, failure)
        || !readNumber(parser, QStringLiteral("symbol-rate"), Demodulation::unknown, options.settings.symbolRate, failure))
        return false;
    // Only a given rate is checked, so the unknown fallback passes; a given one must lie strictly
    // between 0 and 1e9, so 0, -5 and 1e9 all fail.
    if (parser.isSet(QStringLiteral("symbol-rate")) && !(options.settings.symbolRate > 0 && options.settings.symbolRate < 1e9)) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--symbol-rate"), QStringLiteral("must be above 0"));
        return false;
    }
    // For example "--start 100" without --size fails here under --start.
    if (options.span && !(parser.isSet(QStringLiteral("start")) && parser.isSet(QStringLiteral("size")))) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--start"), QStringLiteral("a span needs both --start and --size"));
        return false;
    }
    return true;
}

QString number(double value, int decimals)
{
    // A non-finite value becomes an empty CSV field instead of inf or nan text.
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QString();
}

QString jsonList(const std::vector<std::string> &rows, bool hex)
{
    QStringList items;
    for (const std::string &row : rows)
        items << QLatin1Char('"') + QString::fromStdString(hex ? bitsToHex(row) : row) + QLatin1Char('"');
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString demodLine(const Recording &recording, qint64 start, qint64 samples, const Demodulation &d, bool json)
{
    const QString coding = lineCodingName(d.coding);
    if (json) {
        JsonLine line;
        line.add(QStringLiteral("path"), recording.path);
        line.add(QStringLiteral("start"), start);
        line.add(QStringLiteral("samples"), samples);
        line.add(QStringLiteral("modulation"), modulationName(d.modulation));
        // A coding without a name is written as JSON null rather than an empty string.
        if (coding.isEmpty())
            line.addNull(QStringLiteral("coding"));
        else
            line.add(QStringLiteral("coding"), coding);
        line.add(QStringLiteral("symbol_rate"), d.symbolRate);
        line.add(QStringLiteral("short_us"), d.shortUs);
        line.add(QStringLiteral("long_us"), d.longUs);
        line.addRaw(QStringLiteral("rows"), jsonList(d.rows, false));
        line.addRaw(QStringLiteral("hex"), jsonList(d.rows, true));
        return line.text() + QLatin1Char('\n');
    }
    // In CSV the rows are joined with spaces into the last field; only the path goes through
    // csvField.
    QStringList rows;
    for (const std::string &row : d.rows)
        rows << QString::fromStdString(row);
    const QStringList fields = {
        csvField(recording.path), QString::number(start), QString::number(samples), modulationName(d.modulation), coding,
        number(d.symbolRate, 1), number(d.shortUs, 1), number(d.longUs, 1), rows.join(QLatin1Char(' ')),
    };
    return fields.join(QLatin1Char(',')) + QLatin1Char('\n');
}

void writeOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushing each line lets a burst's line appear as soon as it is done, in step with failure
    // lines on standard error.
    std::fflush(stdout);
}

// The one span asked for, demodulated as a burst of unknown class, offset and band.
bool demodulateSpan(const Recording &recording, const DemodOptions &options, bool &anyDecoded, CliFailure &failure)
{
    // Written as a subtraction so that start + size cannot overflow. With 1000 samples, start 900
    // and size 200 fail, since 200 exceeds the 100 samples left.
    if (options.start >= recording.sampleCount || options.size > recording.sampleCount - options.start) {
        failure = CliFailure::of(ExitStatus::FindFailed, recording.path,
                                 QStringLiteral("the span of %1 samples from sample %2 lies beyond the recording (%3 samples)")
                                     .arg(options.size).arg(options.start).arg(recording.sampleCount));
        return false;
    }
    BurstDemodulator demodulator(recording, options.settings);
    QString reason;
    // A demodulator that cannot open fails this file with FindFailed under its path.
    if (!demodulator.open(&reason)) {
        failure = CliFailure::of(ExitStatus::FindFailed, recording.path, reason);
        return false;
    }
    Burst span;
    span.start = options.start;
    span.samples = options.size;
    const Demodulation d = demodulator.demodulate(span);
    // The line is written whether or not the span decoded; only the exit status reflects it.
    anyDecoded = anyDecoded || d.decoded();
    writeOut(demodLine(recording, span.start, span.samples, d, options.json));
    return true;
}

// Every burst of one recording demodulated and printed; false on a failure (failure set).
bool demodulateFile(const Recording &recording, const DemodOptions &options, bool &anyDecoded, CliFailure &failure)
{
    if (options.span)
        return demodulateSpan(recording, options, anyDecoded, failure);
    const ScanDemodulation found = findAndDemodulateBursts(recording, BurstSettings(), options.settings, true);
    // Any scan status other than Finished fails the file before any of its lines are written.
    if (found.scan.status != BurstScanResult::Finished) {
        failure = CliFailure::of(ExitStatus::FindFailed, recording.path, found.scan.reason);
        return false;
    }
    for (int i = 0; i < found.scan.bursts.size(); ++i) {
        const Burst &b = found.scan.bursts[i];
        // results is indexed like the bursts, one result per burst.
        anyDecoded = anyDecoded || found.results[i].decoded();
        writeOut(demodLine(recording, b.start, b.samples, found.results[i], options.json));
    }
    return true;
}

} // namespace

int runDemod(const QStringList &arguments)
{
    const QString command = QStringLiteral("demod");
    QCommandLineParser parser;
    prepareParser(parser, QStringLiteral("Demodulates every burst of whole recordings (or one span) into rows of bits. "
                                         "Prints one CSV line per burst after a header. Exit status 0: bits decoded, "
                                         "1: none, 2: an error."));
    parser.addOption(QCommandLineOption(QStringLiteral("start"), QStringLiteral("First sample of the span to demodulate."),
                                        QStringLiteral("S")));
    parser.addOption(QCommandLineOption(QStringLiteral("size"), QStringLiteral("Samples in the span."), QStringLiteral("N")));
    parser.addOption(QCommandLineOption(QStringLiteral("modulation"), QStringLiteral("ook, fsk or psk (default: as measured)."),
                                        QStringLiteral("CLASS")));
    parser.addOption(QCommandLineOption(QStringLiteral("coding"),
                                        QStringLiteral("nrz, manchester, pwm or ppm (default: recognised)."),
                                        QStringLiteral("CODING")));
    parser.addOption(QCommandLineOption(QStringLiteral("symbol-rate"),
                                        QStringLiteral("Symbols per second (default: estimated)."), QStringLiteral("R")));
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("One JSON object per line, no header.")));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Recordings to demodulate."), QStringLiteral("FILE..."));

    CliFailure failure;
    RecordingOptions recordingOptions;
    DemodOptions options;
    if (!parseArguments(parser, arguments, failure) || !readRecordingOptions(parser, recordingOptions, failure)
        || !readDemodOptions(parser, options, failure)) {
        // --help leaves failure Ok and ends with 0; every option failure, whatever its own status,
        // exits with FindFailed (2).
        if (failure.failed())
            reportFailure(command, failure);
        return failure.failed() ? ExitStatus::FindFailed : ExitStatus::Ok;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        reportFailure(command, CliFailure::of(ExitStatus::Usage, QString(), QStringLiteral("no recording given")));
        return ExitStatus::FindFailed;
    }
    // The header is written once, before any file is tried, even if every file then fails.
    if (!options.json)
        writeOut(QLatin1String(csvHeader));
    bool anyDecoded = false;
    bool anyFailed = false;
    for (const QString &path : files) {
        Recording recording;
        // Each file gets its own failure, so one file's reason never leaks into the next report.
        CliFailure fileFailure;
        if (!describeRecording(path, recordingOptions, recording, fileFailure)
            || !demodulateFile(recording, options, anyDecoded, fileFailure)) {
            reportFailure(command, fileFailure);
            anyFailed = true;
        }
    }
    if (anyFailed)
        return ExitStatus::FindFailed;
    // Failure outweighs success: with one file failing and another decoding, the status is still
    // 2.
    return anyDecoded ? ExitStatus::Ok : ExitStatus::NothingFound;
}
