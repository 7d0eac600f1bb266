#include "levelquantiles.h"

#include <algorithm>

LevelQuantiles::LevelQuantiles(int _bins, double _fraction)
    : bins(_bins), fraction(_fraction), histogram(size_t(_bins) * 256, 0), level(size_t(_bins), 0),
      below(size_t(_bins), 0)
{
}

void LevelQuantiles::add(const quint8 *levels)
{
    quint16 *h = histogram.data();
    for (int b = 0; b < bins; ++b, h += 256) {
        const int l = levels[b];
        ++h[l];
        below[b] += l < level[b];
    }
    ++count;
}

void LevelQuantiles::remove(const quint8 *levels)
{
    quint16 *h = histogram.data();
    for (int b = 0; b < bins; ++b, h += 256) {
        const int l = levels[b];
        --h[l];
        below[b] -= l < level[b];
    }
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
        int under = below[b];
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
