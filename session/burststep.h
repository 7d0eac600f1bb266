#pragma once

#include <QVector>
#include <QtGlobal>

// Next Burst and Previous Burst over burst starts in ascending order, each burst shown as a
// marker is: one tenth into the block. While the block still starts where the current burst put
// it, the step goes to that burst's neighbour in the list, so bursts at one time on different
// frequencies are each visited; otherwise to the burst whose block start marker stepping chooses
// from the block's first sample (the first of them forward, the last backward). -1 at either end.
int nextBurstIndex(const QVector<qint64> &_starts, int _current, qint64 _first, qint64 _size);
int previousBurstIndex(const QVector<qint64> &_starts, int _current, qint64 _first, qint64 _size);
