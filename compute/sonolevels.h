#pragma once

#include "sonoimage.h"

#include <QVector>

// How the sonogram turns its frame data into palette positions: the brightness window lo .. hi,
// whether the value range is measured from the values (otherwise the range given is used), and
// whether auto contrast measures it (its own noise-floor range instead of the plain min/max).
struct LevelChoice
{
    float lo = 0.0f;
    float hi = 0.0f;
    bool measure = false;
    bool autoContrast = false;

    bool operator==(const LevelChoice &o) const
    {
        return lo == o.lo && hi == o.hi && measure == o.measure && autoContrast == o.autoContrast;
    }
};

// The sonogram's choice for a brightness level (−100 .. 100): the window brightLevel + 100 ..
// brightLevel + 355 of the ramp, or with auto contrast brightLevel .. brightLevel + 255 (the
// noise floor at the background).
LevelChoice sonoLevelChoice(int brightLevel, bool autoContrast, bool measure);

// levels = the palette positions of values under choice (see rescaleToPaletteIndices), range
// measured first when the choice says so. True when the range was measured (never for empty
// values, which leave levels and range alone).
bool derivePaletteLevels(const QVector<float> &values, const LevelChoice &choice, LevelRange &range,
                         QVector<quint8> &levels);
