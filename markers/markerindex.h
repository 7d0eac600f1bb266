#pragma once

#include "markerrecord.h"

#include <QMap>
#include <QVector>

// The order by position of a marker list kept in file order, made once per read, so that the
// markers of one block are found by binary search instead of by a walk over the whole file: a
// block step with a million markers then costs what the block's own markers cost.
class MarkerIndex
{
public:
    MarkerIndex() = default;
    explicit MarkerIndex(const MarkerList &_markers);

    // The markers of _markers (the list the index was made from) with _first <= position <
    // _first + _count whose colour group is shown, in file order, positions counted from _first.
    MarkerList inBlock(const MarkerList &_markers, qint64 _first, qint64 _count,
                       const QMap<uint, bool> &_colorVisible) const;

private:
    int indexAt(int _rank) const { return inFileOrder ? _rank : order.at(_rank); }
    int firstRankAtOrAfter(const MarkerList &_markers, qint64 _position) const;

    int size = 0;
    bool inFileOrder = true;  // the file lists its markers by position: no order needs keeping
    QVector<int> order;       // indices into the list by position, ties in file order
};
