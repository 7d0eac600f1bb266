#pragma once

#include "clifailure.h"
#include "recording.h"

#include <QCommandLineParser>

class Session;

// Which block of a recording, and how it is read: the window's block fields, Fc and Inv.
struct BlockOptions
{
    qint64 start = 0;
    qint64 size = 0;         // 0: the window's block size, cut to what the file has from start
    double centerFrequency = 0.0;
    bool inverted = false;
};

// The window's block size before it is cut to the file.
constexpr qint64 defaultBlockSize = 200000;

// Whether a command reads a default block when --start and --size are not given, or needs both.
enum class BlockChoice { Defaulted, Required };

// --start, --size, --fc and --inv; the help names defaults only where the command has them.
void addBlockOptions(QCommandLineParser &parser, BlockChoice choice = BlockChoice::Defaulted);
bool readBlockOptions(const QCommandLineParser &parser, BlockOptions &options, CliFailure &failure);

// The size of the block the options choose in the recording (as the session counts its samples):
// the window's block size cut to the file when none is given. A block that does not lie inside
// the file is a failure naming the file.
bool chooseBlock(const Recording &recording, const BlockOptions &options, qint64 &size, CliFailure &failure);

// Opens the recording in the session and reads the block as the window reads it. A block that
// does not lie inside the file, and a read that fails, are failures naming the file.
bool readRequestedBlock(Session &session, const Recording &recording, const BlockOptions &options,
                        CliFailure &failure);
