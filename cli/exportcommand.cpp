#include "blockexport.h"
#include "blockoptions.h"
#include "clicommands.h"
#include "clioptions.h"
#include "session.h"

int runExport(const QStringList &arguments)
{
    const QString command = QStringLiteral("export");
    QCommandLineParser parser;
    prepareParser(parser, QStringLiteral("Writes one block of a recording as Save Block writes it: 16-bit I/Q, with "
                                         "the Inv and the centre-frequency shift applied."));
    addBlockOptions(parser, BlockChoice::Required);
    parser.addOption(QCommandLineOption(QStringLiteral("sigmf"),
                                        QStringLiteral("Write a SigMF pair (OUT.sigmf-data and OUT.sigmf-meta).")));
    parser.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("The file to write."),
                                        QStringLiteral("OUT")));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The recording."));

    CliFailure failure;
    RecordingOptions recordingOptions;
    BlockOptions blockOptions;
    if (!parseArguments(parser, arguments, failure) || !readRecordingOptions(parser, recordingOptions, failure)
        || !readBlockOptions(parser, blockOptions, failure)) {
        if (failure.failed())
            reportFailure(command, failure);
        return failure.status;
    }
    const QStringList files = parser.positionalArguments();
    const QString output = parser.value(QStringLiteral("output"));
    if (files.size() != 1 || output.isEmpty() || !parser.isSet(QStringLiteral("start")) || !parser.isSet(QStringLiteral("size"))) {
        reportFailure(command, CliFailure::of(ExitStatus::Usage, QString(),
                                              files.size() != 1 ? QStringLiteral("give exactly one recording")
                                              : output.isEmpty() ? QStringLiteral("no output given; use -o OUT")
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
    if (parser.isSet(QStringLiteral("sigmf"))) {
        // OUT.sigmf-data and OUT.sigmf-meta, as Save Block as SigMF writes them.
        QString reason;
        if (!session.saveBlockAsSigmf(output, &reason)) {
            reportFailure(command, CliFailure::of(ExitStatus::OutputFile, output, reason));
            return ExitStatus::OutputFile;
        }
        return ExitStatus::Ok;
    }
    const BlockSaveResult saved = saveBlockAs16Bit(output, block.constData(), block.size());
    if (saved.status != BlockSaveResult::Saved) {
        reportFailure(command, CliFailure::of(ExitStatus::OutputFile, output, saved.reason.isEmpty()
                                                                                 ? QStringLiteral("cannot be written")
                                                                                 : saved.reason));
        return ExitStatus::OutputFile;
    }
    return ExitStatus::Ok;
}
