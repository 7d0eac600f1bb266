/*
 * Implements the bursts command. It scans whole recordings for bursts and prints one CSV line
 * (after a header) or one JSON object per burst, optionally with a kind and label. With --sigmf it
 * instead writes SigMF metadata for exactly one recording, with the bursts as annotations.
 * runBursts declares the options and readBurstsOptions checks them. Each file then goes through
 * describeRecording, findAll and, with kinds, kindsOf. A file that fails is reported and skipped,
 * and the exit status combines the results of all files.
 */
#include "burstannotations.h"
#include "burstdetector.h"
#include "burstkinds.h"
#include "burstreading.h"
#include "burstsigmf.h"
#include "clicommands.h"
#include "clikinds.h"
#include "clioptions.h"
#include "csvfield.h"
#include "jsonline.h"
#include "inputfiles.h"
#include "kindlabelsfile.h"
#include "outputtarget.h"
#include "regularfile.h"
#include "sigmfmeta.h"

#include <QFile>
#include <QMap>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>

namespace {

// The column order matches burstLine's CSV fields. With kinds, runBursts swaps the final newline
// for ",kind,label\n".
const char csvHeader[] = "path,start,samples,time_s,duration_s,offset_hz,frequency_hz,bandwidth_hz,snr_db,peak_dbfs,"
                         "mean_dbfs,modulation,element_us,symbol_rate\n";

struct BurstsOptions
{
    BurstSettings settings;
    bool json = false;
    bool sigmf = false;
    bool kinds = false;
    QMap<int, QString> labels;  // by kind
    QString output;
};


bool readBurstsOptions(const QCommandLineParser &parser, BurstsOptions &options, CliFailure &failure)
{
    const BurstSettings defaults;
    options.json = parser.isSet(QStringLiteral("json"));
    options.sigmf = parser.isSet(QStringLiteral("sigmf"));
    // --labels turns kinds on by itself.
    options.kinds = parser.isSet(QStringLiteral("kinds")) || parser.isSet(QStringLiteral("labels"));
    QString reason;
    if (parser.isSet(QStringLiteral("labels"))
        && !readKindLabels(parser.value(QStringLiteral("labels")), options.labels, &reason)) {
        // A label file that cannot be read fails with FindFailed, the command's error status, not
        // a status of its own.
        failure = CliFailure::of(ExitStatus::FindFailed, QString(), reason);
        return false;
    }
    options.output = parser.value(QStringLiteral("output"));
    if (!readNumber(parser, QStringLiteral("threshold"), defaults.thresholdDb, options.settings.thresholdDb, failure)
        || !readNumber(parser, QStringLiteral("min-duration"), defaults.minDurationS, options.settings.minDurationS, failure)
        || !readNumber(parser, QStringLiteral("hold"), defaults.holdS, options.settings.holdS, failure))
        return false;
    // The table copies each value when it is built, so it has to come after the readNumber calls
    // that fill them.
    const struct
    {
        const char *option;
        double value, low, high;
        const char *range;
    } ranges[] = {
        {"--threshold", options.settings.thresholdDb, 0.5, 60.0, "must be from 0.5 to 60 dB"},
        {"--min-duration", options.settings.minDurationS, 0.0, 3600.0, "must be from 0 to 3600 s"},
        {"--hold", options.settings.holdS, 0.0, 10.0, "must be from 0 to 10 s"},
    };
    for (const auto &range : ranges) {
        // The negated test rejects NaN as well as values outside the range.
        if (!(range.value >= range.low && range.value <= range.high)) {
            failure = CliFailure::of(ExitStatus::Usage, QLatin1String(range.option), QLatin1String(range.range));
            return false;
        }
    }
    // --sigmf and -o only work together: each without the other is a usage failure.
    if (options.sigmf && options.output.isEmpty()) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("--sigmf"), QStringLiteral("no output given; use -o OUT.sigmf-meta"));
        return false;
    }
    if (!options.sigmf && !options.output.isEmpty()) {
        failure = CliFailure::of(ExitStatus::Usage, QStringLiteral("-o"), QStringLiteral("only --sigmf writes a file"));
        return false;
    }
    return true;
}

QString number(double value, int decimals)
{
    // A non-finite value becomes an empty field, so a NaN measurement leaves its CSV column blank.
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QString();
}

QString burstLine(const Recording &recording, const Burst &burst, const KindOfBurst *kind, bool json)
{
    const double rate = double(recording.sampleRate);
    const double frequency = recording.hasCenterFrequency() ? recording.centerFrequency + burst.offsetHz : Burst::unknown;
    if (json) {
        JsonLine line;
        line.add(QStringLiteral("path"), recording.path);
        line.add(QStringLiteral("start"), burst.start);
        line.add(QStringLiteral("samples"), burst.samples);
        line.add(QStringLiteral("time_s"), double(burst.start) / rate);
        line.add(QStringLiteral("duration_s"), double(burst.samples) / rate);
        line.add(QStringLiteral("offset_hz"), burst.offsetHz);
        line.add(QStringLiteral("frequency_hz"), frequency);
        line.add(QStringLiteral("bandwidth_hz"), burst.bandwidthHz);
        line.add(QStringLiteral("snr_db"), burst.snrDb);
        line.add(QStringLiteral("peak_dbfs"), burst.peakDbfs);
        line.add(QStringLiteral("mean_dbfs"), burst.meanDbfs);
        line.add(QStringLiteral("modulation"), modulationName(burst.modulation));
        line.add(QStringLiteral("element_us"), burst.elementUs);
        line.add(QStringLiteral("symbol_rate"), burst.symbolRate);
        // addRaw puts cut into the line unquoted, as a JSON boolean rather than a string.
        line.addRaw(QStringLiteral("cut"), burst.cut ? QStringLiteral("true") : QStringLiteral("false"));
        if (kind) {
            line.add(QStringLiteral("kind"), qint64(kind->kind));
            line.add(QStringLiteral("label"), kind->label);
        }
        return line.text() + QLatin1Char('\n');
    }
    // The fields are in csvHeader's order. The path goes through csvField, and so does the label
    // below, because either may hold commas or quotes.
    QStringList fields = {
        csvField(recording.path),
        QString::number(burst.start),
        QString::number(burst.samples),
        number(double(burst.start) / rate, 6),
        number(double(burst.samples) / rate, 6),
        number(burst.offsetHz, 1),
        number(frequency, 1),
        number(burst.bandwidthHz, 1),
        number(burst.snrDb, 1),
        number(burst.peakDbfs, 2),
        number(burst.meanDbfs, 2),
        modulationName(burst.modulation),
        number(burst.elementUs, 1),
        number(burst.symbolRate, 1),
    };
    if (kind)
        fields << QString::number(kind->kind) << csvField(kind->label);
    return fields.join(QLatin1Char(',')) + QLatin1Char('\n');
}

void writeOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // One write per line, so that the lines of jobs sharing one output stay whole.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushing after each line lets output reach a pipe as bursts are found, rather than when the
    // buffer fills.
    std::fflush(stdout);
}

bool findAll(const Recording &recording, const BurstSettings &settings, QVector<Burst> &bursts, CliFailure &failure)
{
    const BurstScanResult result = findBursts(recording, settings);
    if (result.status != BurstScanResult::Finished) {
        failure = CliFailure::of(ExitStatus::FindFailed, recording.path, result.reason);
        return false;
    }
    bursts = result.bursts;
    return true;
}

// New metadata for the recording; or, when output already describes this recording (its
// core:dataset names the recording's file), that metadata with only Tarvix's annotations replaced.
bool sigmfContent(const Recording &recording, const QJsonArray &annotations, const QString &output, QByteArray &content,
                  CliFailure &failure)
{
    // Fresh metadata is the default result; every early true below returns it unchanged.
    content = sigmfMetaWithAnnotations(recording, annotations);
    // A missing, non-regular or oversized output gets fresh metadata and is never read.
    if (!QFileInfo(output).isFile() || QFileInfo(output).size() > maxSigmfMetaBytes)
        return true;
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return true;  // written anew, or the write says why not
    const QByteArray before = file.readAll();
    // JSON that does not parse gives an empty object, so its dataset name cannot match and fresh
    // metadata is written.
    const QJsonObject global = QJsonDocument::fromJson(before).object().value(QStringLiteral("global")).toObject();
    // Only the file name is compared, not the directory the recording sits in.
    if (global.value(QStringLiteral("core:dataset")).toString() != QFileInfo(recording.path).fileName())
        return true;
    QString reason;
    // The only failing case: the output describes this recording, but its annotations could not be
    // replaced.
    if (!replaceTarvixAnnotations(before, annotations, content, &reason)) {
        failure = CliFailure::of(ExitStatus::FindFailed, output, reason);
        return false;
    }
    return true;
}

// Through the one writer every output takes: never one of the recording's own files, a regular
// file appearing whole or not at all, a device or a pipe written in place.
bool writeSigmf(const Recording &recording, const QVector<Burst> &bursts, const QVector<KindOfBurst> &kinds,
                const QString &output, CliFailure &failure)
{
    OutputTarget target(output);
    // The check runs before any content is built, against every input file that makes up the
    // recording.
    const QString refusal = target.refusal(inputFilesOf(recording));
    if (!refusal.isEmpty()) {
        // The refusal names the output and the input itself.
        failure = CliFailure::of(ExitStatus::FindFailed, QString(), refusal);
        return false;
    }
    QByteArray content;
    if (!sigmfContent(recording, burstAnnotations(recording, annotatedBursts(bursts, kinds)), output, content, failure))
        return false;
    // If open, write or commit fails, the target is cancelled, and the target's reason is reported
    // with the output's path.
    if (!target.open() || !target.write(content) || !target.commit()) {
        target.cancel();
        failure = CliFailure::of(ExitStatus::FindFailed, output, target.reason());
        return false;
    }
    return true;
}

} // namespace

int runBursts(const QStringList &arguments)
{
    const QString command = QStringLiteral("bursts");
    QCommandLineParser parser;
    prepareParser(parser, QStringLiteral("Finds every burst of whole recordings and measures it. Prints one CSV line "
                                         "per burst after a header. Exit status 0: bursts found, 1: none, 2: an error."));
    parser.addOption(QCommandLineOption(QStringLiteral("threshold"),
                                        QStringLiteral("A cell's power above its bin's noise, in dB (default %1).")
                                            .arg(BurstSettings().thresholdDb),
                                        QStringLiteral("DB")));
    parser.addOption(QCommandLineOption(QStringLiteral("min-duration"),
                                        QStringLiteral("Shortest burst kept, in seconds (default %1).")
                                            .arg(BurstSettings().minDurationS),
                                        QStringLiteral("S")));
    parser.addOption(QCommandLineOption(QStringLiteral("hold"),
                                        QStringLiteral("Longest gap within one burst, in seconds (default %1).")
                                            .arg(BurstSettings().holdS),
                                        QStringLiteral("S")));
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("One JSON object per line, no header.")));
    parser.addOption(QCommandLineOption(QStringLiteral("kinds"),
                                        QStringLiteral("Group the bursts into kinds by their measurements and bits; "
                                                       "adds kind (1 the largest) and label to every record.")));
    parser.addOption(QCommandLineOption(QStringLiteral("labels"),
                                        QStringLiteral("Labels for the kinds, one \"kind,label\" a line (implies --kinds)."),
                                        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(QStringLiteral("sigmf"),
                                        QStringLiteral("Write SigMF metadata of the recording with the bursts as its "
                                                       "annotations to OUT instead.")));
    parser.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                        QStringLiteral("The metadata file --sigmf writes."), QStringLiteral("OUT")));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Recordings to scan."), QStringLiteral("FILE..."));

    CliFailure failure;
    RecordingOptions recordingOptions;
    BurstsOptions options;
    if (!parseArguments(parser, arguments, failure) || !readRecordingOptions(parser, recordingOptions, failure)
        || !readBurstsOptions(parser, options, failure)) {
        // Parsing can stop without a failure set; that case returns Ok without a report.
        if (failure.failed())
            reportFailure(command, failure);
        return failure.failed() ? ExitStatus::FindFailed : ExitStatus::Ok;
    }
    const QStringList files = parser.positionalArguments();
    // Both usage faults return FindFailed, the error status the help text promises.
    if (files.isEmpty() || (options.sigmf && files.size() != 1)) {
        reportFailure(command, CliFailure::of(ExitStatus::Usage, QString(),
                                              files.isEmpty() ? QStringLiteral("no recording given")
                                                              : QStringLiteral("--sigmf describes exactly one recording")));
        return ExitStatus::FindFailed;
    }

    if (options.sigmf) {
        Recording recording;
        QVector<Burst> bursts;
        QVector<KindOfBurst> kinds;
        if (!describeRecording(files.first(), recordingOptions, recording, failure)
            || !findAll(recording, options.settings, bursts, failure)
            || (options.kinds && !kindsOf(recording, bursts, options.labels, kinds, failure))
            || !writeSigmf(recording, bursts, kinds, options.output, failure)) {
            reportFailure(command, failure);
            return ExitStatus::FindFailed;
        }
        // In SigMF mode the metadata is written even with no bursts, and the status is then
        // NothingFound.
        return bursts.isEmpty() ? ExitStatus::NothingFound : ExitStatus::Ok;
    }

    if (!options.json)
        writeOut(options.kinds ? QLatin1String(csvHeader).chopped(1) + QLatin1String(",kind,label\n")
                               : QString(QLatin1String(csvHeader)));
    bool anyFound = false;
    bool anyFailed = false;
    for (const QString &path : files) {
        Recording recording;
        QVector<Burst> bursts;
        CliFailure fileFailure;
        QVector<KindOfBurst> kinds;
        // A failure only skips this file; the other files are still scanned and printed.
        if (!describeRecording(path, recordingOptions, recording, fileFailure)
            || !findAll(recording, options.settings, bursts, fileFailure)
            || (options.kinds && !kindsOf(recording, bursts, options.labels, kinds, fileFailure))) {
            reportFailure(command, fileFailure);
            anyFailed = true;
            continue;
        }
        for (int i = 0; i < bursts.size(); ++i)
            writeOut(burstLine(recording, bursts[i], options.kinds ? &kinds[i] : nullptr, options.json));
        anyFound = anyFound || !bursts.isEmpty();
    }
    // Any failed file makes the status FindFailed, even if other files found bursts.
    if (anyFailed)
        return ExitStatus::FindFailed;
    return anyFound ? ExitStatus::Ok : ExitStatus::NothingFound;
}
