#pragma once

#include "complexsample.h"

#include <QtGlobal>

// Kernels of the density pictures: points counted per pixel of a width × height map (row-major,
// one int per pixel), and counts turned into palette colours. The widgets' computations wrap
// these; the rounding and edge rules are those of the detector and the phase plane.
namespace density {

// Trace points: element i of m lands at x = trunc(float(i)·step + 0.5) (the sum in double),
// y = trunc(half − scale·v[i]) (in float), and counts at y·width + x when that index lies in the
// map, so x == width falls into column 0 of the next row and y == height is dropped.
// counts must hold width·height entries; they are added to, not cleared.
void countTracePoints(const float *values, qint64 m, int width, int height, float half, float scale, float step,
                      int *counts);

// I/Q points: x = trunc(re/scale + cx), y = trunc(im/scale + cy) in float, counted at x + y·width
// when that index lies in the map. Points beyond two pixels outside the map (only NaN and
// infinities get there) are dropped. scale == 0 counts every sample at (trunc cx, trunc cy).
void countPlanePoints(const Complex32f *samples, qint64 n, int width, int height, float scale, float cx, float cy,
                      int *counts);

// Largest entry; 0 for an empty map.
int maxCount(const int *counts, qint64 n);

// out[x] = palette[clamp(trunc(float(count)·factor + 0.5), 0, 254)], the sum in double.
void countsToColours(const int *counts, int n, float factor, const quint32 *palette, quint32 *out);

}  // namespace density
