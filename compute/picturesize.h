#pragma once

#include <QSize>

// The largest picture a view allocates, whatever size its widget is given. A whole 5K screen
// (5120 × 2880) fits; a stored window size from elsewhere, or a layout gone wrong, cannot make a
// view allocate gigabytes (an ARGB32 picture at the cap is 64 MB, and a view holds about four).
// Beyond the cap the widget shows its picture's top left part and leaves the rest unpainted.
constexpr int kMaxPictureSide = 16384;
constexpr qint64 kMaxPicturePixels = qint64(1) << 24;

// size clamped to 0 .. kMaxPictureSide on each side and then, by cutting its height, to
// kMaxPicturePixels in all.
QSize cappedPictureSize(const QSize &size);
