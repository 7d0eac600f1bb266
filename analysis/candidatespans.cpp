/*
 * Tracks frames marked for a closer look in a ring of flags sized to a power of two, so a frame's
 * slot is frame & mask (reach 100 gives 128 slots); take clears each slot it passes, freeing it
 * for reuse.
 */
#include "candidatespans.h"

#include <algorithm>

namespace {

qint64 powerOfTwoAtLeast(qint64 n)
{
    qint64 size = 1;
    while (size < n)
        size *= 2;
    return size;
}

} // namespace

CandidateSpans::CandidateSpans(qint64 first, qint64 reach)
    : flags(size_t(powerOfTwoAtLeast(reach + 1)), 0), mask(qint64(flags.size()) - 1), next_(first)
{
}

void CandidateSpans::mark(qint64 from, qint64 to)
{
    from = std::max(from, next_);
    to = std::min(to, next_ + mask);
    for (qint64 frame = from; frame <= to; ++frame)
        flags[size_t(frame & mask)] = 1;
}

bool CandidateSpans::take(qint64 frame)
{
    for (; next_ < frame; ++next_)
        flags[size_t(next_ & mask)] = 0;
    const bool marked = flags[size_t(frame & mask)] != 0;
    flags[size_t(frame & mask)] = 0;
    next_ = frame + 1;
    return marked;
}
