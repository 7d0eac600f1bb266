#include "levelquantiles.h"

#include <algorithm>

LevelQuantiles::LevelQuantiles(int _bins, double _fraction)
    : bins(_bins), fraction(_fraction), histogram(size_t(_bins) * 256, 0), level(size_t(_bins), 0),
      below(size_t(_bins), 0)
{
}

// Only the counts: the frames below each bin's level are counted when the quantile is updated,
// every few hundred frames, not kept up to date with every frame (a third of the cost).
void LevelQuantiles::add(const quint8 *levels)
{
    quint16 *h = histogram.data();
    for (int b = 0; b < bins; ++b, h += 256)
        ++h[levels[b]];
    ++count;
}

void LevelQuantiles::remove(const quint8 *levels)
{
    quint16 *h = histogram.data();
    for (int b = 0; b < bins; ++b, h += 256)
        --h[levels[b]];
    --count;
}

void LevelQuantiles::update()
{
    if (count == 0)
        return;
    const int rank = std::min(count - 1, int(fraction * count));
    const quint16 *h = histogram.data();
    for (int b = 0; b < bins; ++b, h += 256) {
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
    const int at = histogram[size_t(bin) * 256 + size_t(l)];
    const int rank = std::min(count - 1, int(fraction * count));
    return at > 0 ? l + (rank - below[size_t(bin)] + 0.5) / at : double(l);
}
