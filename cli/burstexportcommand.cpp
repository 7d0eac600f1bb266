/*
 * Handles export --bursts. It registers the options, then checks --kind and --margin, checks the
 * file count and reads any label file. Next it describes the single recording, finds its bursts,
 * groups them into kinds and keeps those of the chosen kind. Finally it writes each kept burst as
 * its own SigMF pair into the given directory. Every failure is reported under the "export"
 * command name, and its exit status is returned.
 */
#include "burstexportcommand.h"

#include "burstdetector.h"
#include "burstexport.h"
#include "clifailure.h"
#include "clikinds.h"
#include "kindlabelsfile.h"

namespace {

const QString command = QStringLiteral("export");

// Reports and returns the status in one call, so each check can end with return failWith(...).
int failWith(const CliFailure &failure)
{
    reportFailure(command, failure);
    return failure.status;
}

} // namespace

void addBurstExportOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(QStringLiteral("bursts"),
                                        QStringLiteral("Write every burst of the recording as a SigMF pair of its own "
                                                       "into DIR (names sort by time and carry the label)."),
                                        QStringLiteral("DIR")));
    parser.addOption(QCommandLineOption(QStringLiteral("kind"), QStringLiteral("With --bursts: only the bursts of kind K."),
                                        QStringLiteral("K")));
    parser.addOption(QCommandLineOption(QStringLiteral("labels"),
                                        QStringLiteral("With --bursts: labels for the kinds, one \"kind,label\" a line."),
                                        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(QStringLiteral("ci16"),
                                        QStringLiteral("With --bursts: 16-bit samples (ci16_le) instead of cf32_le.")));
    // The help shows the default margin from a default-constructed BurstExportSettings, so it
    // follows whatever default that type holds.
    parser.addOption(QCommandLineOption(QStringLiteral("margin"),
                                        QStringLiteral("With --bursts: seconds kept before and after each burst (%1 when not given).")
                                            .arg(BurstExportSettings().marginS),
                                        QStringLiteral("S")));
}

int exportBurstPairs(const QCommandLineParser &parser, const QStringList &files, const RecordingOptions &recordingOptions)
{
    CliFailure failure;
    BurstExportSettings settings;
    settings.format = parser.isSet(QStringLiteral("ci16")) ? PairFormat::Ci16 : PairFormat::Cf32;
    qint64 onlyKind = 0;
    // --kind must lie between 1 and INT_MAX; the 0 left when it is not given means every kind. The
    // margin's default is its current value, so leaving it out keeps the settings' default.
    if (!readInteger(parser, QStringLiteral("kind"), 1, std::numeric_limits<int>::max(), 0, onlyKind, failure)
        || !readNumber(parser, QStringLiteral("margin"), settings.marginS, settings.marginS, failure))
        return failWith(failure);
    // Written as a negated range test, so a NaN margin fails as well.
    if (!(settings.marginS >= 0 && settings.marginS <= 60))
        return failWith(CliFailure::of(ExitStatus::Usage, QStringLiteral("--margin"), QStringLiteral("must be from 0 to 60 s")));
    if (files.size() != 1)
        return failWith(CliFailure::of(ExitStatus::Usage, QString(), QStringLiteral("give exactly one recording")));
    QMap<int, QString> labels;
    QString reason;
    if (parser.isSet(QStringLiteral("labels")) && !readKindLabels(parser.value(QStringLiteral("labels")), labels, &reason))
        return failWith(CliFailure::of(ExitStatus::InputFile, QString(), reason));

    Recording recording;
    if (!describeRecording(files.first(), recordingOptions, recording, failure))
        return failWith(failure);
    const BurstScanResult found = findBursts(recording);
    if (found.status != BurstScanResult::Finished)
        return failWith(CliFailure::of(ExitStatus::InputFile, recording.path, found.reason));
    QVector<KindOfBurst> kinds;
    // Any failure of kindsOf is reported as InputFile, whatever status it set.
    if (!kindsOf(recording, found.bursts, labels, kinds, failure)) {
        failure.status = ExitStatus::InputFile;
        return failWith(failure);
    }
    QVector<AnnotatedBurst> chosen;
    // With onlyKind 0 every annotated burst is kept; otherwise only those whose kind matches.
    for (const AnnotatedBurst &b : annotatedBursts(found.bursts, kinds))
        if (onlyKind == 0 || b.kind == onlyKind)
            chosen.append(b);
    // Nothing is reported and no pair is written when no burst is left after filtering.
    if (chosen.isEmpty())
        return ExitStatus::NothingFound;
    // Any failure while writing the pairs counts as OutputFile, with the writer's reason.
    if (!exportBurstPairs(recording, chosen, parser.value(QStringLiteral("bursts")), settings, nullptr, &reason))
        return failWith(CliFailure::of(ExitStatus::OutputFile, QString(), reason));
    return ExitStatus::Ok;
}
