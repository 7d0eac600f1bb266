#pragma once

#include "clifailure.h"
#include "recording.h"
#include "recordingdescription.h"

#include <QCommandLineParser>
#include <QStringList>

// The options every subcommand shares, and the reading of numbers and recordings from them.

// What the user says about recordings whose files do not say it; 0 where nothing was given.
struct RecordingOptions
{
    int resolution = 0;
    qint64 sampleRate = 0;
};

// Sets up a subcommand's parser: its description, -h/--help, -r and --format.
void prepareParser(QCommandLineParser &parser, const QString &description);

// Parses the arguments (the program and the subcommand first). Returns false when the subcommand
// is done already: --help was printed (status Ok) or the arguments did not parse (failure set).
bool parseArguments(QCommandLineParser &parser, const QStringList &arguments, CliFailure &failure);

bool readRecordingOptions(const QCommandLineParser &parser, RecordingOptions &options, CliFailure &failure);

// An option's value as a whole number within [low, high]; fallback when the option is not given.
bool readInteger(const QCommandLineParser &parser, const QString &name, qint64 low, qint64 high, qint64 fallback,
                 qint64 &value, CliFailure &failure);
bool readNumber(const QCommandLineParser &parser, const QString &name, double fallback, double &value,
                CliFailure &failure);

// The recording at path as far as it can be known: first what the file itself says, then what
// the options give (which wins). A missing, irregular or unreadable file, and a format or rate
// that stays unknown, are failures naming the file and what is missing. description, when given,
// receives what the files said (annotations and warnings included).
bool describeRecording(const QString &path, const RecordingOptions &given, Recording &recording,
                       CliFailure &failure, RecordingDescription *description = nullptr);

// The words of the sample formats: cu8, cs8, cs16, cf32; empty for an unknown resolution.
QString formatWord(int resolution);
int resolutionOfWord(const QString &word);  // 0 for a word that names no format
