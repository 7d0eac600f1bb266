/*
 * Answers which markers lie in a sample range without scanning the whole list. The constructor
 * checks whether positions never decrease in file order, and builds a rank-to-index table only
 * when they do; indexAt hides that difference. inBlock finds the rank range with two binary
 * searches, puts those markers back into file order, drops hidden colours and rebases the
 * positions to the block.
 */
#include "markerindex.h"

#include <algorithm>

MarkerIndex::MarkerIndex(const MarkerList &_markers) : size(_markers.size())
{
    const auto byPosition = [&_markers](int a, int b) { return _markers.at(a).position < _markers.at(b).position; };
    for (int k = 1; k < size; ++k) {
        if (_markers.at(k).position < _markers.at(k - 1).position) {
            inFileOrder = false;
            break;
        }
    }
    if (inFileOrder)
        return;
    order.resize(size);
    for (int k = 0; k < size; ++k)
        order[k] = k;
    // Stable, so markers at the same position keep their file order.
    std::stable_sort(order.begin(), order.end(), byPosition);
}

int MarkerIndex::firstRankAtOrAfter(const MarkerList &_markers, qint64 _position) const
{
    int lo = 0;
    int hi = size;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (qint64(_markers.at(indexAt(mid)).position) < _position)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

MarkerList MarkerIndex::inBlock(const MarkerList &_markers, qint64 _first, qint64 _count,
                                const QMap<uint, bool> &_colorVisible) const
{
    MarkerList result;
    if (_markers.size() != size || _count <= 0)
        return result;
    const int begin = firstRankAtOrAfter(_markers, _first);
    // The end is exclusive: with positions 5, 10, 10, 20, a _first of 10 and a _count of 10 give
    // ranks 1 to 3, which are the two markers at 10, rebased to 0.
    const int end = firstRankAtOrAfter(_markers, _first + _count);
    if (begin >= end)
        return result;

    QVector<int> indices;
    if (!inFileOrder) {
        indices = order.mid(begin, end - begin);
        std::sort(indices.begin(), indices.end());
    }
    // Colours come in runs; one map look-up per run instead of one per marker.
    uint lastColor = 0;
    bool lastVisible = false;
    bool looked = false;
    result.reserve(end - begin);
    for (int rank = begin; rank < end; ++rank) {
        const MarkerRecord &record = _markers.at(inFileOrder ? rank : indices.at(rank - begin));
        if (!looked || record.color != lastColor) {
            lastColor = record.color;
            // A colour that is missing from the map counts as hidden.
            lastVisible = _colorVisible.value(record.color, false);
            looked = true;
        }
        if (!lastVisible)
            continue;
        result.append(record);
        result.last().position = qint32(qint64(record.position) - _first);
    }
    return result;
}
