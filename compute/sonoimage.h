#pragma once

#include "palettekernels.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QVector>

#include <algorithm>

// The sonogram picture: frame data rescaled to palette positions, painted one frame per row.

constexpr int kPaletteSize = 256;

// 256 opaque colours on a straight ramp: entry i = from + i·(to − from)/256 per channel,
// truncated; entry 255 is `to` itself.
QVector<QRgb> buildColorRamp(const QColor &from, const QColor &to);

// Square-law correction of every entry, trunc((c/255)²·255); alpha becomes opaque.
void applyGamma(QVector<QRgb> &palette);

// The value range that the last measuring rescale found.
struct LevelRange
{
    float levelMin = 0.0f;
    float levelMax = 0.0f;
};

// Maps every value v to lo + (v − levelMin)·(hi − lo)/(levelMax − levelMin). With measure, the
// range is first taken from the values themselves. A range without width leaves no finite scale:
// every level then lands below the ramp (palette entry 0). An empty vector is left alone.
void rescaleLevels(QVector<float> &levels, float lo, float hi, bool measure, LevelRange &range);

// rescaleLevels followed by paletteIndex in one pass, without a rescaled copy of the values:
// indices[i] = paletteIndex(lo + (values[i] − levelMin)·scale), 0 where the scale is not finite.
// The picture keeps one byte per value. An empty vector is left alone.
void rescaleToPaletteIndices(const QVector<float> &values, float lo, float hi, bool measure, LevelRange &range,
                             QVector<quint8> &indices);

// Palette position of a level: truncated toward zero, clamped to 0..255; NaN counts as below 0.
using vec::paletteIndex;

// What one sonogram picture needs besides the images.
struct SonogramLayout
{
    int windowSize = 512;   // W, bins per frame
    qint64 firstRow = 0;    // frame shown in the top pixel row
    int zoomMode = 0;       // 0: one column per bin; else the W bins spread over the plot width
};

// plot = background, then row i shows frame firstRow + i for as many whole frames as the levels
// (palette positions, see rescaleToPaletteIndices) hold and the plot has rows. Levels past the end
// keep the background. Written through scan lines with one palette lookup per bin; where bins
// share a column the later wins.
void renderSonogram(QImage &plot, const QImage &background, const QVector<quint8> &levels,
                    const SonogramLayout &layout, const QVector<QRgb> &palette);

// The bin each plot column shows, −1 for a column no bin reaches; the columns reached are always
// the leading ones. With zoomMode 0 bin j owns
// column j; otherwise bin j starts at trunc(j·kx) with kx = plotWidth/W (32-bit float) and covers
// ⌈kx⌉ columns (at least one); a later bin takes over the columns it shares with an earlier one.
QVector<int> sonogramColumnOwners(int plotWidth, int windowSize, int zoomMode);

// The dark box of the overview strip: the frames firstRow .. firstRow + stripHeight − 1 that the
// plot can show, scaled to the strip (stripHeight/rowCount pixels per frame, 32-bit float).
// Null when there is no whole frame or the box has no height. May reach past the strip's bottom.
QRect stripBox(int stripWidth, int stripHeight, int rowCount, qint64 firstRow);
