/*
 * Registers, reads and applies the options that pick one block of a recording. readBlockOptions
 * fills BlockOptions from the parser, where a size of 0 stands for the default size. chooseBlock
 * turns the options into a concrete size that fits inside the recording. readRequestedBlock runs
 * the whole path: it opens the recording in the session, chooses the block, hands Fc and Inv to
 * the session, reads the block, and turns the read's status into a CliFailure carrying an exit
 * status.
 */
#include "blockoptions.h"

#include "clioptions.h"
#include "session.h"

#include <new>

void addBlockOptions(QCommandLineParser &parser, BlockChoice choice)
{
    // Both choices register the same four options; only the help text differs.
    const bool defaulted = choice == BlockChoice::Defaulted;
    parser.addOption(QCommandLineOption(QStringLiteral("start"),
                                        defaulted ? QStringLiteral("First sample of the block (default 0).")
                                                  : QStringLiteral("First sample of the block (required)."),
                                        QStringLiteral("S")));
    parser.addOption(QCommandLineOption(QStringLiteral("size"),
                                        defaulted ? QStringLiteral("Samples in the block (default %1, at most what the "
                                                                   "file has).").arg(defaultBlockSize)
                                                  : QStringLiteral("Samples in the block (required)."),
                                        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(QStringLiteral("fc"), QStringLiteral("Frequency in Hz shifted to 0 Hz."),
                                        QStringLiteral("HZ")));
    parser.addOption(QCommandLineOption(QStringLiteral("inv"), QStringLiteral("Mirror the spectrum (Inv).")));
}

bool readBlockOptions(const QCommandLineParser &parser, BlockOptions &options, CliFailure &failure)
{
    // Set before the range checks below, so it holds even when one of them fails.
    options.inverted = parser.isSet(QStringLiteral("inv"));
    // The && chain stops at the first option that fails, and that option's message stays in
    // failure. A given --size has to lie between 1 and maxBlockSamples(), so a 0 left in
    // options.size reaches chooseBlock as "no size given".
    return readInteger(parser, QStringLiteral("start"), 0, std::numeric_limits<qint64>::max(), 0, options.start, failure)
           && readInteger(parser, QStringLiteral("size"), 1, maxBlockSamples(), 0, options.size, failure)
           && readNumber(parser, QStringLiteral("fc"), 0.0, options.centerFrequency, failure);
}

bool chooseBlock(const Recording &recording, const BlockOptions &options, qint64 &size, CliFailure &failure)
{
    const qint64 samples = recording.sampleCount;
    // A start at or past the sample count fails. With an empty recording every start fails,
    // because start is never below 0.
    if (options.start >= samples) {
        failure = CliFailure::of(ExitStatus::Usage, recording.path,
                                 QStringLiteral("the block starts at sample %1, past the last sample of %2")
                                     .arg(options.start).arg(samples));
        return false;
    }
    // With no size given, the default is cut to what remains: samples 150000 and start 100000 give
    // min(200000, 50000) = 50000. A given size is used unchanged and is checked next.
    size = options.size > 0 ? options.size : std::min(defaultBlockSize, samples - options.start);
    // Only a given size can fail here. For example, samples 150000, start 100000 and size 60000
    // fail, because 60000 > 50000.
    if (size > samples - options.start) {
        failure = CliFailure::of(ExitStatus::Usage, recording.path,
                                 QStringLiteral("a block of %1 samples from sample %2 reaches past the end (%3 samples)")
                                     .arg(size).arg(options.start).arg(samples));
        return false;
    }
    return true;
}

bool readRequestedBlock(Session &session, const Recording &recording, const BlockOptions &options,
                        CliFailure &failure)
{
    // The file was looked at a moment ago, but it may have gone or changed kind since.
    QString reason;
    if (!session.openRecording(recording, &reason)) {
        failure = CliFailure::of(ExitStatus::InputFile, recording.path, reason);
        return false;
    }
    qint64 size = 0;
    // The block is checked against session.recording(), the file as it was just opened, not
    // against the recording passed in.
    if (!chooseBlock(session.recording(), options, size, failure))
        return false;
    // Fc and Inv go to the session before readBlock, so the block is read with them.
    session.setInverted(options.inverted);
    session.setCenterFrequency(options.centerFrequency);
    BlockReadResult read;
    try {
        read = session.readBlock(options.start, size);
    } catch (const std::bad_alloc &) {
        // The memory check fitted, but computing the block's views did not.
        read.status = BlockReadResult::AllocationFailed;
        read.reason = QStringLiteral("a block of %1 samples is too large to hold: out of memory").arg(size);
    }
    // OpenFailed becomes InputFile with a fixed message. AllocationFailed becomes Memory with the
    // read's own reason.
    switch (read.status) {
    case BlockReadResult::Read:
        return true;
    case BlockReadResult::OpenFailed:
        failure = CliFailure::of(ExitStatus::InputFile, recording.path, QStringLiteral("cannot be opened for reading"));
        return false;
    case BlockReadResult::AllocationFailed:
        failure = CliFailure::of(ExitStatus::Memory, recording.path, read.reason);
        return false;
    }
    // Reached only for a status outside the three handled cases.
    return false;
}
