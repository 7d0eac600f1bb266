/*
 * Frames' per-bin levels are kept in a ring of rows counted by added and removed, and update finds
 * each bin's level at the fraction's rank over the window.
 */
#include "levelquantiles.h"

#include "levelkernels.h"

#include <algorithm>
#include <cstring>

LevelQuantiles::LevelQuantiles(int _bins, double _fraction)
    : bins(_bins), fraction(_fraction), level(size_t(_bins), 0), below(size_t(_bins), 0), at(size_t(_bins), 0)
{
}

void LevelQuantiles::grow()
{
    const qint64 larger = capacity + std::max<qint64>(capacity / 4, 64);  // the window's size and a little
    std::vector<quint8> more(size_t(larger) * size_t(bins));
    // Rows are copied to s % larger before the swap, while stored() still reads the old ring.
    for (qint64 s = removed; s < added; ++s)
        std::memcpy(more.data() + size_t(s % larger) * size_t(bins), stored(s), size_t(bins));
    kept.swap(more);
    capacity = larger;
}

void LevelQuantiles::add(const quint8 *levels)
{
    if (added - removed == capacity)
        grow();
    std::memcpy(stored(added), levels, size_t(bins));
    ++added;
}

void LevelQuantiles::removeOldest()
{
    if (removed < added)
        ++removed;
}

void LevelQuantiles::update()
{
    const int count = frames();
    if (count == 0) {
        std::fill(at.begin(), at.end(), quint16(0));
        return;
    }
    // count 100, fraction 0.2 give rank 20; fraction 1 is clamped to 99.
    const int rank = std::min(count - 1, int(fraction * count));
    // The window's frames in the ring: from the oldest to the ring's end, then from its start.
    const qint64 start = removed % capacity;
    const qint64 firstRows = std::min<qint64>(count, capacity - start);
    vec::columnRanks(stored(removed), firstRows, kept.data(), count, bins, rank, level.data(), below.data(), at.data());
}

double LevelQuantiles::quantile(int bin) const
{
    const int l = level[size_t(bin)];
    const int atLevel = at[size_t(bin)];
    const int count = frames();
    const int rank = std::min(count - 1, int(fraction * count));
    // Within the level: level 5, 18 below, 4 at it, rank 20 give 5 + 2.5 / 4 = 5.625.
    return atLevel > 0 ? l + (rank - below[size_t(bin)] + 0.5) / atLevel : double(l);
}
