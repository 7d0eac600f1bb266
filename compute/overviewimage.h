#pragma once

#include "overviewcolumns.h"

#include <QImage>
#include <QRect>
#include <QVector>

class QPainter;

// The overview strip as a picture, the same for the window's strip and the command line.

// Draws one bar per column of the image: the mean power (dim) from the bottom and the peak power
// (the chart colour) above it, on the background. The quietest mean sits at the bottom and the
// loudest peak at the top, at most 90 dB apart. Columns not yet computed stay background.
void drawOverviewColumns(QImage &image, const QVector<OverviewColumn> &columns, QRgb background, QRgb chart);

// The columns the block first .. first + count − 1 of a recording of sampleCount covers in a strip
// of the given size; at least kMinOverviewBlockWidth, so that a small block in a large file is
// still seen, and inside the strip. Empty before there is a block.
constexpr int kMinOverviewBlockWidth = 3;
QRect overviewBlockRect(qint64 first, qint64 count, qint64 sampleCount, QSize size);

// Lays the block's highlight over the strip.
void paintOverviewBlock(QPainter &painter, const QRect &span);
