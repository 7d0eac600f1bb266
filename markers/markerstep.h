#pragma once

#include <QVector>
#include <QtGlobal>

// The block start that puts the position one tenth into a block of _size.
qint64 markerBlockStart(qint64 _position, qint64 _size);

// Where the block should start so that a marker lies one tenth into it: the marker at
// first + size/10. The target of a marker is max(0, position − size/10).
//
// Next: the block start for the first marker whose target lies after _first; Previous: for the
// last marker whose target lies before it. -1 when there is none (at either end nothing moves).
// _positions are absolute and need not be sorted.
qint64 nextMarkerStart(const QVector<qint64> &_positions, qint64 _first, qint64 _size);
qint64 previousMarkerStart(const QVector<qint64> &_positions, qint64 _first, qint64 _size);

// Which marker a step to _start brought into view: the 1-based number, in position order, of the
// first marker whose target is _start, counting markers at the same position once; 0 for none.
int markerNumberAt(const QVector<qint64> &_positions, qint64 _start, qint64 _size);
// How many markers there are, counting markers at the same position once.
int distinctMarkerCount(const QVector<qint64> &_positions);
