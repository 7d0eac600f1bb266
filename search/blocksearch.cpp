/*
 * Runs a preamble search over one block held in memory. PreambleScorer scores every position from
 * −(L − 1) to K − 1, and gatePower sets a power gate from the block's own noise floor.
 * addCandidates then passes the scores above the threshold and the gate to a PreambleGrouper,
 * whose peaks become positions. blockSearchBytes gives the peak memory of this path before
 * anything is allocated.
 */
#include "blocksearch.h"

#include "preamblegrouper.h"

#include <algorithm>

ToleranceMethod toleranceMethod(const PreambleSearchSettings &settings)
{
    return settings.frequencyTolerance ? ToleranceMethod::Differential : ToleranceMethod::Off;
}

qint64 blockSearchBytes(qint64 blockLength, qint64 preambleLength, const PreambleSearchSettings &settings)
{
    // Both lengths count as 0 when negative, so K = 1000 and L = 64 give 1000 + 63 = 1063
    // positions.
    const qint64 positions = std::max<qint64>(0, blockLength) + std::max<qint64>(0, preambleLength - 1);
    // Scores and powers of every position, the scores kept once more for the detector, and the
    // power of every 256-sample window for the noise floor.
    const qint64 perPosition = 3 * qint64(sizeof(float));
    // The last term is one double for each 256-sample window power, plus one for the partial
    // window.
    return PreambleScorer::memoryBytes(preambleLength, toleranceMethod(settings)) + positions * perPosition
           + (blockLength / 256 + 1) * qint64(sizeof(double));
}

BlockSearchResult searchBlock(const SampleBlock &block, const SampleBlock &preamble,
                              const PreambleSearchSettings &settings)
{
    BlockSearchResult result;
    if (block.isEmpty() || preamble.isEmpty())
        return result;
    const qint64 blockLength = block.size();
    const qint64 lead = preamble.size() - 1;  // positions before the block that still overlap it
    const qint64 count = blockLength + lead;

    PreambleScorer scorer(preamble, toleranceMethod(settings));
    QVector<float> scores(static_cast<int>(count));
    QVector<float> powers(static_cast<int>(count));
    scorer.score(block.constData(), blockLength, -lead, count, scores.data(), powers.data());

    PreambleGrouper grouper;
    const double gate = gatePower(powerLevels(block.constData(), blockLength));
    addCandidates(grouper, -lead, scores.constData(), powers.constData(), count, settings.threshold, gate);
    // The whole block has been given to the grouper, so finish can close the last group before its
    // peaks are read.
    grouper.finish();
    for (qint64 peak : grouper.peaks()) {
        // A copy that starts before the block peaks at a negative position and is reported at 0.
        // Two adjacent peaks that both map to 0 collapse into one position.
        const int position = int(std::max<qint64>(0, peak));
        if (result.positions.isEmpty() || result.positions.last() != position)
            result.positions.append(position);
    }
    // The first lead scores belong to positions before the block and are dropped, so scores[i] is
    // the score at block index i. With L = 64, 63 scores are dropped.
    result.scores = scores.mid(int(lead));
    return result;
}
