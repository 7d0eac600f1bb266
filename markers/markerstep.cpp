/*
 * Turns marker positions into block starts for stepping between markers. Next and previous targets
 * come from a linear scan of the unsorted positions; numbering and counting sort the positions and
 * drop duplicates first.
 */
#include "markerstep.h"

#include <algorithm>

qint64 markerBlockStart(qint64 _position, qint64 _size)
{
    // A negative size counts as 0. For a size of 1000, position 5000 gives 4900 and position 50
    // gives 0.
    return std::max<qint64>(0, _position - std::max<qint64>(0, _size) / 10);
}

namespace {

// A file marker and a found one can lie at the same sample: one marker to the user.
QVector<qint64> distinctSorted(QVector<qint64> positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

}  // namespace

qint64 nextMarkerStart(const QVector<qint64> &_positions, qint64 _first, qint64 _size)
{
    qint64 best = -1;
    for (qint64 position : _positions) {
        const qint64 target = markerBlockStart(position, _size);
        // Strictly after _first, so the block that already shows a marker is not chosen again.
        if (target > _first && (best < 0 || target < best))
            best = target;
    }
    return best;
}

qint64 previousMarkerStart(const QVector<qint64> &_positions, qint64 _first, qint64 _size)
{
    qint64 best = -1;
    for (qint64 position : _positions) {
        const qint64 target = markerBlockStart(position, _size);
        if (target < _first && target > best)
            best = target;
    }
    return best;
}

int markerNumberAt(const QVector<qint64> &_positions, qint64 _start, qint64 _size)
{
    const QVector<qint64> positions = distinctSorted(_positions);
    for (int i = 0; i < positions.size(); ++i) {
        // When several markers share a target, such as several clamped to 0, the number returned
        // is that of the lowest.
        if (markerBlockStart(positions[i], _size) == _start)
            return i + 1;
    }
    return 0;
}

int distinctMarkerCount(const QVector<qint64> &_positions)
{
    return distinctSorted(_positions).size();
}
