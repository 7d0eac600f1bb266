#pragma once

#include <QRgb>
#include <QVector>

// One marker as a view draws it: a full line across the plot at a row (sonogram) or a column
// (detector), in the marker's colour, dashed when selected.
struct MarkerLine
{
    int coordinate = 0;
    QRgb color = 0;
    bool selected = false;
};

// Keeps, of lines about to be drawn in this order, those that change the picture: a line drawn
// again later at the same place with the same pen sets exactly the same pixels, so only its last
// drawing counts. Lines at the same place are looked for among neighbours, which is where the
// markers of a block lie when they come by position; a block holding a million markers then
// draws a line per row and colour instead of a million. The order of what stays is kept, so the
// picture is exactly the one of drawing every line.
void dropOverdrawnMarkerLines(QVector<MarkerLine> &_lines);
