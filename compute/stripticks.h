#pragma once

#include <QImage>
#include <QVector>

// Marks laid over the overview strip at sample positions of the whole recording: markers of the
// marker file, found positions, annotations; each in its own colour.
struct StripTick
{
    qint64 sample = 0;
    QRgb colour = 0;
};

// The pixel column of a strip `width` wide that sample `sample` of `sampleCount` falls in:
// floor(sample · width / sampleCount); −1 for a sample outside the recording.
int stripColumnOf(qint64 sample, qint64 sampleCount, int width);

// Draws each tick as a one-pixel column from the top of the image, `length` rows long, in the
// tick's colour (opaque); where ticks share a column the later wins. Ticks outside the recording
// are left out.
void drawStripTicks(QImage &image, const QVector<StripTick> &ticks, qint64 sampleCount, int length);

// How long the ticks of a strip `height` rows high are: a quarter of it, at least 3 rows.
int stripTickLength(int height);
