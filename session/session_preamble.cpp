#include "session.h"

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

    // One correlation serves both the detector's picture and the peak search.
    SampleBlock correlation;
    if (!crossCorrelate(block_, preamble, correlation)) {
        outcome.status = PreambleSearchOutcome::NotCorrelated;
        return outcome;
    }
    correlationMagnitudes(correlation, correlationTrace_);
    emit correlationChanged();

    outcome.positions = preamblePositions(correlationTrace_, block_.size());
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
