#include "session.h"

#include "blockmemory.h"
#include "blocksearch.h"
#include "preamblefile.h"

#include <QFile>

#include <new>

PreambleSearchOutcome Session::searchPreamble()
{
    PreambleSearchOutcome outcome;
    if (block_.isEmpty())
        return outcome;
    if (!QFile::exists(preamFilePath_)) {
        outcome.status = PreambleSearchOutcome::NoPreambleFile;
        return outcome;
    }
    // A recording chosen as the preamble by mistake is refused by its size, before gigabytes of
    // it are read; so is any preamble that could never lie whole in the block.
    const qint64 samples = preambleFileSamples(preamFilePath_);
    outcome.reason = preambleSizeRefusal(samples);
    if (outcome.reason.isEmpty())
        outcome.reason = preambleLengthRefusal(samples, block_.size(), QStringLiteral("the block"));
    if (!outcome.reason.isEmpty()) {
        outcome.status = PreambleSearchOutcome::PreambleTooLong;
        return outcome;
    }
    outcome.reason = memoryRefusal(QStringLiteral("Searching a block of %1 samples for a preamble of %2 samples")
                                       .arg(block_.size())
                                       .arg(samples),
                                   blockSearchBytes(block_.size(), samples, preambleSettings_), availableMemoryBytes());
    if (!outcome.reason.isEmpty()) {
        outcome.status = PreambleSearchOutcome::OutOfMemory;
        return outcome;
    }
    SampleBlock preamble;
    if (!readPreambleFile(preamFilePath_, preamble, &outcome.reason)) {
        outcome.status = PreambleSearchOutcome::PreambleUnreadable;
        return outcome;
    }
    if (preamble.isEmpty()) {
        outcome.status = PreambleSearchOutcome::EmptyPreamble;
        return outcome;
    }
    outcome.reason = preambleRefusal(preamble, toleranceMethod(preambleSettings_));
    if (!outcome.reason.isEmpty()) {
        outcome.status = PreambleSearchOutcome::PreambleUnusable;
        return outcome;
    }

    // The detector shows the score under the block position it belongs to.
    BlockSearchResult found;
    try {
        found = searchBlock(block_, preamble, preambleSettings_);
    } catch (const std::bad_alloc &) {
        // The estimate fitted, but the memory went elsewhere meanwhile.
        outcome.status = PreambleSearchOutcome::OutOfMemory;
        outcome.reason = QStringLiteral("Searching a block of %1 samples for a preamble of %2 samples ran out of memory")
                             .arg(block_.size())
                             .arg(preamble.size());
        return outcome;
    }
    correlationTrace_.swap(found.scores);
    emit correlationChanged();

    outcome.positions = found.positions;
    if (outcome.positions.isEmpty()) {
        outcome.status = PreambleSearchOutcome::NotFound;
        return outcome;
    }
    outcome.status = PreambleSearchOutcome::Found;
    searchResults_.clear();
    searchResults_.reserve(outcome.positions.size());
    for (int position : qAsConst(outcome.positions)) {
        MarkerRecord record;
        record.position = position;
        searchResults_.append(record);
    }
    emit blockMarkersChanged(searchResults_);
    return outcome;
}
