#pragma once

#include "complexsample.h"
#include "preamblescorer.h"

#include <QString>

#include <functional>

// What stands between a preamble file and a search for it, found in the same order by every
// search: the block's, the recording's and the command line's.
struct PreambleCheck
{
    enum Status {
        Ready,
        Missing,      // no file at the path
        NotAFile,     // a folder or the like; reason says what it is
        TooLong,      // too large for a preamble, or longer than where it is sought
        OutOfMemory,  // the search would not fit in the memory there is
        Unreadable,   // the file cannot be read
        Empty,        // fewer than 4 bytes: not one sample
        Unusable,     // nothing of it to match
    };
    Status status = Ready;
    QString reason;      // why, for every status but Ready, Missing and Empty
    qint64 samples = 0;  // the preamble's length, from the file's size

    bool ready() const { return status == Ready; }
};

// What the preamble is sought in, as far as the check needs to know it.
struct PreambleSearchPlan
{
    qint64 length = -1;  // samples of where it is sought; −1 while not known
    QString where;       // what that is: "the block", "the recording"
    // The search's memory at its peak for a preamble of n samples, and how a refusal names it.
    std::function<qint64(qint64 n)> bytes;
    std::function<QString(qint64 n)> name;
};

// From the file's size alone, before anything of it is read: Missing, NotAFile, TooLong or
// OutOfMemory, in that order, or Ready.
PreambleCheck checkPreambleFile(const QString &path, const PreambleSearchPlan &plan);

// Reads a preamble the size check let through: Unreadable, Empty, or Unusable for method, or
// Ready with preamble filled.
PreambleCheck readCheckedPreamble(const QString &path, ToleranceMethod method, SampleBlock &preamble);

// Both, for a search that knows where it looks.
PreambleCheck loadPreamble(const QString &path, const PreambleSearchPlan &plan, ToleranceMethod method,
                           SampleBlock &preamble);
