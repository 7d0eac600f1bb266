#include "levelquantiles.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 batchFrames = 128;  // frames added before they are counted: their lines stay cached
constexpr int blockBins = 32;       // bins counted together: 16 KB of histogram
// A bin's counts, padded: at 256 the same level of bins 8 apart lay 4 KB apart, and the processor
// took each count for one waiting on the store of the other.
constexpr int rowLevels = 264;

} // namespace

LevelQuantiles::LevelQuantiles(int _bins, double _fraction)
    : bins(_bins), fraction(_fraction), histogram(size_t(_bins) * rowLevels, 0), level(size_t(_bins), 0),
      below(size_t(_bins), 0)
{
}

void LevelQuantiles::grow()
{
    const qint64 larger = capacity + std::max(capacity / 4, 2 * batchFrames);  // the window's size and a little
    std::vector<quint8> more(size_t(larger) * size_t(bins));
    for (qint64 s = countedRemoved; s < added; ++s)
        std::memcpy(more.data() + size_t(s % larger) * size_t(bins), stored(s), size_t(bins));
    kept.swap(more);
    capacity = larger;
}

void LevelQuantiles::add(const quint8 *levels)
{
    if (added - countedRemoved == capacity) {
        count();
        if (added - countedRemoved == capacity)
            grow();
    }
    std::memcpy(stored(added), levels, size_t(bins));
    ++added;
    if (added - countedAdded >= batchFrames)
        count();
}

void LevelQuantiles::removeOldest()
{
    if (removed < added)
        ++removed;
}

// Counts (step +1) or uncounts (step -1) frames [from, to) in the bins [first, first + width):
// four frames' cells of a bin at a time, one row of the histogram for the four.
void LevelQuantiles::countFrames(int first, int width, qint64 from, qint64 to, int step)
{
    quint16 *h = histogram.data() + size_t(first) * rowLevels;
    qint64 s = from;
    for (; s + 4 <= to; s += 4) {
        const quint8 *v0 = stored(s) + first, *v1 = stored(s + 1) + first;
        const quint8 *v2 = stored(s + 2) + first, *v3 = stored(s + 3) + first;
        for (int b = 0; b < width; ++b) {
            quint16 *row = h + b * rowLevels;
            row[v0[b]] += step;
            row[v1[b]] += step;
            row[v2[b]] += step;
            row[v3[b]] += step;
        }
    }
    for (; s < to; ++s) {
        const quint8 *v = stored(s) + first;
        for (int b = 0; b < width; ++b)
            h[b * rowLevels + v[b]] += step;
    }
}

// The frames added and removed since the last count. A frame added and removed in between is
// never counted; the rest a block of bins at a time, every frame's cells of the block in turn.
void LevelQuantiles::count()
{
    const qint64 skipTo = std::max(countedAdded, removed);  // adds before it, if any, left already
    for (int first = 0; first < bins; first += blockBins) {
        const int width = std::min(blockBins, bins - first);
        countFrames(first, width, countedRemoved, std::min(removed, countedAdded), -1);
        countFrames(first, width, skipTo, added, +1);
    }
    countedAdded = added;
    countedRemoved = removed;
}

void LevelQuantiles::update()
{
    count();
    const int count = frames();
    if (count == 0)
        return;
    const int rank = std::min(count - 1, int(fraction * count));
    const quint16 *h = histogram.data();
    for (int b = 0; b < bins; ++b, h += rowLevels) {
        int l = level[b];
        int under = 0;
        for (int k = 0; k < l; ++k)
            under += h[k];
        while (under > rank) {
            --l;
            under -= h[l];
        }
        while (under + h[l] <= rank) {
            under += h[l];
            ++l;
        }
        level[b] = l;
        below[b] = under;
    }
}

double LevelQuantiles::quantile(int bin) const
{
    const int l = level[size_t(bin)];
    const int at = histogram[size_t(bin) * rowLevels + size_t(l)];
    const int count = frames();
    const int rank = std::min(count - 1, int(fraction * count));
    return at > 0 ? l + (rank - below[size_t(bin)] + 0.5) / at : double(l);
}
