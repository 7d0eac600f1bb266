/*
 * Reduces ascending candidate positions to one per group; a gap over groupGap closes the open
 * group and records its best-scoring candidate, and addCandidates feeds only positions passing
 * both threshold and power gate.
 */
#include "preamblegrouper.h"

void PreambleGrouper::add(qint64 position, float score)
{
    // The gap counts from the group's last candidate, not its best, so a chain with steps within
    // groupGap stays one group however long.
    if (open && position - last > groupGap)
        finish();
    if (!open || score > bestScore) {
        best = position;
        bestScore = score;
    }
    open = true;
    last = position;
}

void PreambleGrouper::finish()
{
    if (open) {
        results.append(best);
        scores.append(bestScore);
    }
    open = false;
}

void addCandidates(PreambleGrouper &grouper, qint64 first, const float *scores, const float *powers, qint64 count,
                   float threshold, double gate)
{
    for (qint64 i = 0; i < count; ++i)
        if (scores[i] >= threshold && powers[i] >= gate)
            grouper.add(first + i, scores[i]);
}
