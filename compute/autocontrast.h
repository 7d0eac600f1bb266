#pragma once

#include "sonoimage.h"

#include <QVector>

// The level range of auto contrast: levelMin is the noise floor of the values (their median,
// taken over an evenly spaced subset of at most `kAutoContrastSamples` values), levelMax their
// peak over all values, so that a weak burst in a busy recording reaches the upper colours while
// the noise stays near the background. NaN values are skipped; with no finite value the range
// has no width (the rescale then shows the background).
constexpr int kAutoContrastSamples = 65536;
LevelRange autoContrastRange(const QVector<float> &values);
