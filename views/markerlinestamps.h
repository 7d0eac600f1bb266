#pragma once

#include <QHash>
#include <QImage>
#include <QRgb>

class QPainter;

// Full-length marker lines drawn from ready-made images. The raster engine walks a dotted pen's
// pattern pixel by pixel for every line, about 10 µs for a line across a plot; a block of a few
// thousand markers then costs tens of milliseconds per paint. A line of one colour, pen style,
// direction and length always sets the same pixels relative to its start, so it is drawn once into
// a transparent image by the painter itself and afterwards copied, which sets exactly those pixels.
class MarkerLineStamps
{
public:
    // Draws the line from start to start + length along x (horizontal) or y, as
    // painter.drawLine would with a 1-pixel pen of this colour and style.
    void draw(QPainter &painter, Qt::Orientation orientation, int startX, int startY, int length, QRgb color,
              Qt::PenStyle style);

private:
    const QImage &stamp(Qt::Orientation orientation, int length, QRgb color, Qt::PenStyle style);

    QHash<quint64, QImage> stamps;
};
