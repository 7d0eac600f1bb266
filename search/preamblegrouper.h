#pragma once

#include <QVector>
#include <QtGlobal>

// Reduces the candidate positions of a search, given in ascending order, to one position per
// group: a candidate more than 1000 positions after the previous one starts a new group, and a
// group's result is its candidate of highest score (the first on a tie), where the copy starts.
// Fed one candidate at a time, so a search through a whole recording keeps only the open group.
class PreambleGrouper
{
public:
    static constexpr qint64 groupGap = 1000;

    void add(qint64 position, float score);
    // Closes the open group; the results are then complete.
    void finish();
    // The group results so far, in ascending order.
    const QVector<qint64> &peaks() const { return results; }
    // The score of each result.
    const QVector<float> &peakScores() const { return scores; }

private:
    QVector<qint64> results;
    QVector<float> scores;
    bool open = false;
    qint64 last = 0;
    qint64 best = 0;
    float bestScore = 0;
};

// Feeds the candidates among count scored positions starting at first: score ≥ threshold and
// window power ≥ gate.
void addCandidates(PreambleGrouper &grouper, qint64 first, const float *scores, const float *powers, qint64 count,
                   float threshold, double gate);
