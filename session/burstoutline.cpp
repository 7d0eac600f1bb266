/*
 * Places a burst in block coordinates for drawing: an inverted read mirrors its band, then the
 * shift moves it.
 */
#include "burstoutline.h"

#include <algorithm>

BurstOutline burstOutlineInBlock(const Burst &_burst, qint64 _blockFirst, bool _inverted, double _shiftHz)
{
    BurstOutline outline;
    outline.shown = true;
    outline.first = _burst.start - _blockFirst;
    outline.count = _burst.samples;
    const double low = (_inverted ? -_burst.highHz : _burst.lowHz) - _shiftHz;
    const double high = (_inverted ? -_burst.lowHz : _burst.highHz) - _shiftHz;
    // min and max keep low below high; a 100–300 Hz band, inverted with a 50 Hz shift, gives −350
    // to −150.
    outline.lowHz = std::min(low, high);
    outline.highHz = std::max(low, high);
    return outline;
}
