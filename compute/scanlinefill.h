#pragma once

#include <QImage>
#include <QRect>

// Plain colour fills written straight into the scan lines of a 32-bit image
// (Format_ARGB32 / Format_RGB32); the fast path every view image starts from.
void fillImage(QImage &image, QRgb color);

// Fills the part of rect that lies inside the image; a rect outside or empty changes nothing.
void fillRect(QImage &image, const QRect &rect, QRgb color);

// Copies the rows of source into target; both must have the same size and a 32-bit format.
void copyImageRows(QImage &target, const QImage &source);
