#pragma once

#include <QtGlobal>
#include <vector>

// The frames a sparse look marked for a closer one, while the closer look follows a fixed lag
// behind: a ring of flags over the frames from the next one to be taken up to `reach` beyond it.
// Marks outside that stretch are clipped (the frames before it were taken already).
class CandidateSpans
{
public:
    // first: the first frame to be taken; reach: how far beyond the next frame marks may go.
    CandidateSpans(qint64 first, qint64 reach);

    // Marks frames [from, to].
    void mark(qint64 from, qint64 to);
    // Whether frame was marked; frames are taken in order, those skipped count as not marked.
    bool take(qint64 frame);
    qint64 next() const { return next_; }

private:
    std::vector<quint8> flags;
    qint64 mask;
    qint64 next_;
};
