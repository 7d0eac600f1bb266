/*
 * Searches the current block for the preamble stored at preamFilePath_, once loadPreamble has
 * checked that file against a plan giving the block's length and the memory the search would need.
 * Each check failure maps to its own outcome status and carries the check's reason. On success the
 * correlation scores replace correlationTrace_, and the positions found become searchResults_
 * markers for the block.
 */
#include "session.h"

#include "blocksearch.h"
#include "preamblecheck.h"

#include <new>

PreambleSearchOutcome Session::searchPreamble()
{
    PreambleSearchOutcome outcome;
    // An empty block returns a default outcome without reading the preamble.
    if (block_.isEmpty())
        return outcome;
    PreambleSearchPlan plan;
    plan.length = block_.size();
    plan.where = QStringLiteral("the block");
    plan.bytes = [this](qint64 n) { return blockSearchBytes(block_.size(), n, preambleSettings_); };
    plan.name = [this](qint64 n) {
        return QStringLiteral("Searching a block of %1 samples for a preamble of %2 samples").arg(block_.size()).arg(n);
    };
    SampleBlock preamble;
    const PreambleCheck check = loadPreamble(preamFilePath_, plan, toleranceMethod(preambleSettings_), preamble);
    outcome.reason = check.reason;
    switch (check.status) {
    case PreambleCheck::Ready: break;
    case PreambleCheck::Missing: outcome.status = PreambleSearchOutcome::NoPreambleFile; return outcome;
    case PreambleCheck::TooLong: outcome.status = PreambleSearchOutcome::PreambleTooLong; return outcome;
    case PreambleCheck::OutOfMemory: outcome.status = PreambleSearchOutcome::OutOfMemory; return outcome;
    case PreambleCheck::NotAFile:
    // NotAFile and Unreadable both report PreambleUnreadable.
    case PreambleCheck::Unreadable: outcome.status = PreambleSearchOutcome::PreambleUnreadable; return outcome;
    case PreambleCheck::Empty: outcome.status = PreambleSearchOutcome::EmptyPreamble; return outcome;
    case PreambleCheck::Unusable: outcome.status = PreambleSearchOutcome::PreambleUnusable; return outcome;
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
    // The trace is replaced even when no position is found, so the detector always shows the
    // latest search.
    correlationTrace_.swap(found.scores);
    emit correlationChanged();

    outcome.positions = found.positions;
    if (outcome.positions.isEmpty()) {
        outcome.status = PreambleSearchOutcome::NotFound;
        return outcome;
    }
    outcome.status = PreambleSearchOutcome::Found;
    // searchResults_ is replaced only when positions were found. NotFound leaves the previous
    // markers as they were.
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
