#include "session.h"

#include "blocksearch.h"
#include "preamblefile.h"
#include "preamblesearch.h"

#include <QFile>
#include <QFileInfo>

PreambleSearchOutcome Session::searchPreamble()
{
    PreambleSearchOutcome outcome;
    if (block_.isEmpty())
        return outcome;
    if (!QFile::exists(preamFilePath_)) {
        outcome.status = PreambleSearchOutcome::NoPreambleFile;
        return outcome;
    }
    // A recording chosen as the preamble by mistake would not fit beside the block: say so
    // before reading gigabytes.
    if (!correlationFits(block_.size(), QFileInfo(preamFilePath_).size() / 4)) {
        outcome.status = PreambleSearchOutcome::PreambleTooLong;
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

    // The detector shows the score under the block position it belongs to.
    BlockSearchResult found = searchBlock(block_, preamble, preambleSettings_);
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
