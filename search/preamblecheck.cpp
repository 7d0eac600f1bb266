/*
 * Decides whether a preamble file may be used for a search, in two stages. checkPreambleFile works
 * from the file's size alone, and readCheckedPreamble then reads the file and judges its content
 * for the tolerance method. loadPreamble runs the read only when the size check returns Ready.
 * Every refusal is built by refused, which sets a status, a reason and the sample count.
 */
#include "preamblecheck.h"

#include "availablememory.h"
#include "preamblefile.h"
#include "regularfile.h"

#include <QFileInfo>

namespace {

// The count stays 0 when it is not yet known, as for Missing, NotAFile, Unreadable and Empty.
PreambleCheck refused(PreambleCheck::Status status, const QString &reason, qint64 samples = 0)
{
    PreambleCheck check;
    check.status = status;
    check.reason = reason;
    check.samples = samples;
    return check;
}

}  // namespace

PreambleCheck checkPreambleFile(const QString &path, const PreambleSearchPlan &plan)
{
    const QFileInfo info(path);
    if (!info.exists())
        return refused(PreambleCheck::Missing, QString());
    if (!info.isFile()) {
        QString reason;
        // isRegularFile is called only to fill reason; isFile has already failed, so its result is
        // not needed.
        isRegularFile(path, &reason);
        return refused(PreambleCheck::NotAFile, reason);
    }
    // A recording chosen as the preamble by mistake is refused by its size, before gigabytes of it
    // are read; so is any preamble that could never lie whole where it is sought.
    const qint64 samples = preambleFileSamples(path);
    QString reason = preambleSizeRefusal(samples);
    // The length check runs only when the size passed and the length of the searched data is known
    // (not −1).
    if (reason.isEmpty() && plan.length >= 0)
        reason = preambleLengthRefusal(samples, plan.length, plan.where);
    if (!reason.isEmpty())
        return refused(PreambleCheck::TooLong, reason, samples);
    // A plan without a bytes function skips the memory check.
    if (plan.bytes) {
        reason = memoryRefusal(plan.name(samples), plan.bytes(samples), availableMemoryBytes());
        if (!reason.isEmpty())
            return refused(PreambleCheck::OutOfMemory, reason, samples);
    }
    PreambleCheck check;
    check.samples = samples;
    return check;
}

PreambleCheck readCheckedPreamble(const QString &path, ToleranceMethod method, SampleBlock &preamble)
{
    QString reason;
    if (!readPreambleFile(path, preamble, &reason))
        return refused(PreambleCheck::Unreadable, reason);
    if (preamble.isEmpty())
        return refused(PreambleCheck::Empty, QString());
    // Whether a preamble is usable depends on the method, so the same file can pass for one method
    // and be refused for another.
    reason = preambleRefusal(preamble, method);
    if (!reason.isEmpty())
        return refused(PreambleCheck::Unusable, reason, preamble.size());
    PreambleCheck check;
    check.samples = preamble.size();
    return check;
}

PreambleCheck loadPreamble(const QString &path, const PreambleSearchPlan &plan, ToleranceMethod method,
                           SampleBlock &preamble)
{
    const PreambleCheck sized = checkPreambleFile(path, plan);
    // When the size check refuses, its result is returned unchanged and preamble is not touched.
    return sized.ready() ? readCheckedPreamble(path, method, preamble) : sized;
}
