#include "kindcolours.h"

namespace {

// Bright enough on the dark strip and on any colour map's picture, none of them orange or cyan.
constexpr QRgb palette[kindPaletteSize] = {
    0xFF3D8BFF,  // blue
    0xFF34D058,  // green
    0xFFFF3B3B,  // red
    0xFF9B5CFF,  // violet
    0xFFFFE033,  // yellow
    0xFFFF4FD8,  // magenta
    0xFFA6FF00,  // lime
    0xFFFFFFFF,  // white
    0xFF9C6B3F,  // brown
    0xFF7F8CA0,  // grey blue
};

}  // namespace

QRgb kindColour(int kind, QRgb none)
{
    if (kind <= 0)
        return none;
    return palette[(kind - 1) % kindPaletteSize];
}
