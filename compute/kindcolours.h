#pragma once

#include <QRgb>

// The colours bursts are drawn in by kind: a fixed palette of colours that stay apart from one
// another and from the orange and cyan a burst without a kind is drawn in, kind 1 first,
// repeated after its last colour.
constexpr int kindPaletteSize = 10;

// The colour of kind `kind` (1 the largest); `none` for a burst without a kind (0 or less).
QRgb kindColour(int kind, QRgb none);
