#include "blocknavigation.h"

#include <algorithm>

namespace {
constexpr qint64 smallestEnteredSize = 100;
}

qint64 previousBlockStart(qint64 s, qint64 n)
{
    return std::max<qint64>(s - n, 0);
}

qint64 nextBlockStart(qint64 s, qint64 n, qint64 N)
{
    // s + 2n < N, written so that a start near the top of the 64-bit range cannot overflow.
    if (s < N - 2 * n)
        return s + n;
    return std::max<qint64>(N - n, 0);
}

BlockRange blockForEnteredStart(qint64 s, qint64 n, qint64 N)
{
    BlockRange r{std::max<qint64>(s, 0), n};
    if (r.start > N - n) {
        r.start = std::min(r.start, N);
        r.size = N - r.start;
    }
    return r;
}

BlockRange blockForEnteredSize(qint64 s, qint64 n, qint64 N)
{
    BlockRange r{s, std::min(std::max(n, smallestEnteredSize), N)};
    if (s > N - r.size)
        r.start = N - r.size;
    return r;
}
