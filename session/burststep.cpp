/*
 * Chooses the burst index for Next and Previous Burst by comparing the block's first sample with
 * where markerBlockStart puts each burst's start for this block size.
 */
#include "burststep.h"

#include "markerstep.h"

namespace {

bool isShownBy(const QVector<qint64> &_starts, int _current, qint64 _first, qint64 _size)
{
    return _current >= 0 && _current < _starts.size() && markerBlockStart(_starts[_current], _size) == _first;
}

}  // namespace

int nextBurstIndex(const QVector<qint64> &_starts, int _current, qint64 _first, qint64 _size)
{
    // While the block is still the current burst's, stepping goes by list position, so bursts
    // sharing a start are each visited.
    if (isShownBy(_starts, _current, _first, _size))
        return _current + 1 < _starts.size() ? _current + 1 : -1;
    const qint64 start = nextMarkerStart(_starts, _first, _size);
    // Otherwise the first index whose block start is the one marker stepping chose is taken, or
    // the last when stepping backward; -1 when no index matches.
    for (int i = 0; start >= 0 && i < _starts.size(); ++i)
        if (markerBlockStart(_starts[i], _size) == start)
            return i;
    return -1;
}

int previousBurstIndex(const QVector<qint64> &_starts, int _current, qint64 _first, qint64 _size)
{
    if (isShownBy(_starts, _current, _first, _size))
        return _current - 1;
    const qint64 start = previousMarkerStart(_starts, _first, _size);
    for (int i = _starts.size() - 1; start >= 0 && i >= 0; --i)
        if (markerBlockStart(_starts[i], _size) == start)
            return i;
    return -1;
}
