#pragma once

#include <QImage>
#include <QLine>
#include <QRect>
#include <QVector>

// plot = background with the spectrum's vertical lines painted as a filled curve, through scan
// lines. Every line runs straight down a column from its upper end to the bottom edge or beyond
// (as spectrumLines makes them); the pixels are those a solid one-pixel QPainter::drawLines would
// set over the background, clipped to the image. columnTops is scratch space, kept by the caller
// so that no redraw allocates.
void renderSpectrumColumns(QImage &plot, const QImage &background, const QVector<QLine> &lines, QRgb color,
                           QVector<int> &columnTops);

// Where the block lies in the file, as the mark on the block bar: at least 8 pixels wide, at the
// proportional position, barWidth/allSmplCount pixels per sample (32-bit float). Null when the
// file has no samples, since then there is no finite scale.
QRect blockBarMark(int barWidth, int barHeight, quint64 allSmplCount, quint64 visibleSmplCount,
                   quint64 numFirstSmpl);
