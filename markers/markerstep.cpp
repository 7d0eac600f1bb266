#include "markerstep.h"

#include <algorithm>

namespace {

qint64 targetStart(qint64 position, qint64 size)
{
    return std::max<qint64>(0, position - std::max<qint64>(0, size) / 10);
}

}  // namespace

qint64 nextMarkerStart(const QVector<qint64> &_positions, qint64 _first, qint64 _size)
{
    qint64 best = -1;
    for (qint64 position : _positions) {
        const qint64 target = targetStart(position, _size);
        if (target > _first && (best < 0 || target < best))
            best = target;
    }
    return best;
}

qint64 previousMarkerStart(const QVector<qint64> &_positions, qint64 _first, qint64 _size)
{
    qint64 best = -1;
    for (qint64 position : _positions) {
        const qint64 target = targetStart(position, _size);
        if (target < _first && target > best)
            best = target;
    }
    return best;
}
