/*
 * Runs the export command. It reads the export options and hands the whole job to exportBurstPairs
 * when --bursts is given. Otherwise it reads the one block that --start and --size name into a
 * Session. That block is then written as a SigMF pair by the session itself, or as 16-bit samples
 * through saveBlockAs16Bit to a file or to standard output. Each failure is reported once and its
 * status returned.
 */
#include "blockexport.h"
#include "blockoptions.h"
#include "burstexportcommand.h"
#include "clicommands.h"
#include "clioptions.h"
#include "session.h"

int runExport(const QStringList &arguments)
{
    const QString command = QStringLiteral("export");
    QCommandLineParser parser;
    prepareParser(parser, QStringLiteral("Writes one block of a recording as Save Block writes it (16-bit I/Q, with "
                                         "the Inv and the centre-frequency shift applied), or with --bursts every burst as a "
                                         "SigMF pair of its own. Exit status 0: written, 1: no burst to write."));
    addBlockOptions(parser, BlockChoice::Required);
    parser.addOption(QCommandLineOption(QStringLiteral("sigmf"),
                                        QStringLiteral("Write a SigMF pair (OUT.sigmf-data and OUT.sigmf-meta).")));
    parser.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("The file to write; - for standard output."),
                                        QStringLiteral("OUT")));
    addBurstExportOptions(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The recording."));

    CliFailure failure;
    RecordingOptions recordingOptions;
    BlockOptions blockOptions;
    // Parsing stops at the first reader that fails. A false return that recorded no failure ends
    // without a message and returns whatever status the failure holds.
    if (!parseArguments(parser, arguments, failure) || !readRecordingOptions(parser, recordingOptions, failure)
        || !readBlockOptions(parser, blockOptions, failure)) {
        if (failure.failed())
            reportFailure(command, failure);
        return failure.status;
    }
    const QStringList files = parser.positionalArguments();
    // --bursts is checked before the single-block rules below, so here it needs neither -o,
    // --start nor --size.
    if (parser.isSet(QStringLiteral("bursts")))
        return exportBurstPairs(parser, files, recordingOptions);
    const QString output = parser.value(QStringLiteral("output"));
    const bool sigmf = parser.isSet(QStringLiteral("sigmf"));
    // The message is picked in the same order as the checks. With two files and no -o, only "give
    // exactly one recording" is said. A SigMF pair to "-" is refused because it is two files.
    if (files.size() != 1 || output.isEmpty() || !parser.isSet(QStringLiteral("start")) || !parser.isSet(QStringLiteral("size"))
        || (sigmf && output == QLatin1String("-"))) {
        reportFailure(command, CliFailure::of(ExitStatus::Usage, QString(),
                                              files.size() != 1 ? QStringLiteral("give exactly one recording")
                                              : output.isEmpty() ? QStringLiteral("no output given; use -o OUT")
                                              : sigmf && output == QLatin1String("-")
                                                  ? QStringLiteral("a SigMF pair is two files; standard output holds one")
                                                  : QStringLiteral("give the block with --start and --size")));
        return ExitStatus::Usage;
    }

    Recording recording;
    Session session;
    if (!describeRecording(files.first(), recordingOptions, recording, failure)
        || !readRequestedBlock(session, recording, blockOptions, failure)) {
        reportFailure(command, failure);
        return failure.status;
    }
    const SampleBlock &block = session.block();
    // The pair is written by the session rather than from the block reference, and a failure
    // reports only the session's reason, with no path.
    if (sigmf) {
        // OUT.sigmf-data and OUT.sigmf-meta, as Save Block as SigMF writes them.
        QString reason;
        if (!session.saveBlockAsSigmf(output, &reason)) {
            reportFailure(command, CliFailure::of(ExitStatus::OutputFile, QString(), reason));
            return ExitStatus::OutputFile;
        }
        return ExitStatus::Ok;
    }
    // "-" is the one output word that means standard output; any other text is a file path.
    OutputTarget target = output == QLatin1String("-") ? OutputTarget::standardOutput() : OutputTarget(output);
    // The samples come from the session's block, and the session's input files go along with them.
    // Any status other than Saved ends with the output-file status.
    const BlockSaveResult saved = saveBlockAs16Bit(target, block.constData(), block.size(), session.inputFiles());
    if (saved.status != BlockSaveResult::Saved) {
        // A refusal names the output and the input itself.
        reportFailure(command, CliFailure::of(ExitStatus::OutputFile,
                                              saved.status == BlockSaveResult::Refused ? QString() : target.path(),
                                              saved.reason));
        return ExitStatus::OutputFile;
    }
    return ExitStatus::Ok;
}
