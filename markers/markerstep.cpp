#include "markerstep.h"

#include <algorithm>

qint64 markerBlockStart(qint64 _position, qint64 _size)
{
    return std::max<qint64>(0, _position - std::max<qint64>(0, _size) / 10);
}

qint64 nextMarkerStart(const QVector<qint64> &_positions, qint64 _first, qint64 _size)
{
    qint64 best = -1;
    for (qint64 position : _positions) {
        const qint64 target = markerBlockStart(position, _size);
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
