#pragma once

#include <QString>

// Exit statuses of tarvix-cli. Each kind of failure has its own, so that a script can tell a
// missing file from a missing rate without reading the message.
namespace ExitStatus {
constexpr int Ok = 0;
constexpr int NothingFound = 1;   // find: the search ran and found nothing
constexpr int Usage = 2;          // arguments that do not parse or lie out of range
constexpr int InputFile = 3;      // a recording that is missing, no regular file, or unreadable
constexpr int FormatUnknown = 4;  // the sample format or rate is neither in the file nor given
constexpr int OutputFile = 5;     // the output could not be written
constexpr int Memory = 7;         // the block cannot be held
// find answers like grep: 0 found, 1 nothing, 2 any failure, so that a job runner can tell an
// archive without the signal from a failed job.
constexpr int FindFailed = 2;
// Only find takes a preamble, so a bad one (missing, unreadable, empty, too long) is a failure
// of find like any other.
constexpr int Preamble = FindFailed;
} // namespace ExitStatus

// One failure of one subcommand: what it concerns (a file, or an option) and why.
struct CliFailure
{
    int status = ExitStatus::Ok;
    QString subject;
    QString reason;

    bool failed() const { return status != ExitStatus::Ok; }
    static CliFailure of(int _status, const QString &_subject, const QString &_reason)
    {
        return CliFailure{_status, _subject, _reason};
    }
};

// Writes the failure as one line on standard error: "tarvix-cli COMMAND: SUBJECT: REASON".
void reportFailure(const QString &command, const CliFailure &failure);

// Writes a warning the same way: "tarvix-cli COMMAND: FILE: warning: TEXT".
void reportWarning(const QString &command, const QString &file, const QString &text);
