#pragma once

#include "burst.h"

#include <QString>

// Where a burst lies in a block as the views show it: its samples counted from the block's first
// sample, and its band in Hz relative to the block's 0 Hz (mirrored when the block is read
// inverted, then moved by the centre shift). A band the burst has no measurement of is NaN. The
// kind (0 for none) gives the outline its colour; the label, when there is one, is written by it.
struct BurstOutline
{
    bool shown = false;
    qint64 first = 0;
    qint64 count = 0;
    double lowHz = 0.0;
    double highHz = 0.0;
    int kind = 0;
    QString label;
};

BurstOutline burstOutlineInBlock(const Burst &_burst, qint64 _blockFirst, bool _inverted, double _shiftHz);
