#pragma once

#include "complexsample.h"
#include "preamblescorer.h"
#include "preamblesettings.h"

#include <QVector>

struct BlockSearchResult
{
    QVector<float> scores;   // ρ for every block position 0 .. K − 1, for the detector
    QVector<int> positions;  // where copies start, ascending; a copy begun before the block gives 0
};

// The tolerance method the settings stand for.
ToleranceMethod toleranceMethod(const PreambleSearchSettings &settings);

// Bytes searchBlock holds at its peak for a block and a preamble of these lengths, known before
// anything is allocated: the scorer, and a score and a power for every position.
qint64 blockSearchBytes(qint64 blockLength, qint64 preambleLength, const PreambleSearchSettings &settings);

// Searches one block for copies of the preamble. Positions from −(L − 1) on are scored, so a
// copy whose start lies before the block but most of which lies inside is still found (at 0);
// windows reaching past either end of the block count the missing samples as 0. The noise
// floor is the block's own. Empty block or preamble: an empty result.
BlockSearchResult searchBlock(const SampleBlock &block, const SampleBlock &preamble,
                              const PreambleSearchSettings &settings);
