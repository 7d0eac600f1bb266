#pragma once

#include <cstddef>
#include <cstdint>

// The passes that turn levels into the pixels of the pictures: levels to palette positions,
// positions to colours, colours spread over columns, and the spectrum's filled columns.
// Colours are 32-bit 0xAARRGGBB values as the images store them. Every routine accepts n == 0.
namespace vec {

// Palette position of a level: truncated toward zero, clamped to 0..255; NaN counts as below 0.
inline int paletteIndex(float level)
{
    level = level > 0.0f ? level : 0.0f;
    level = level < 255.0f ? level : 255.0f;
    return int(level);
}

// out[k] = paletteIndex(lo + (v[k] − levelMin)·scale).
void levelsToPaletteIndices(const float *v, std::ptrdiff_t n, float lo, float levelMin, float scale,
                            std::uint8_t *out);

// out[k] = palette[index[k]]; the palette has 256 entries.
void lookUpColours(const std::uint8_t *index, std::ptrdiff_t n, const std::uint32_t *palette, std::uint32_t *out);

// out[x] = colours[owner[x]]: each column takes the colour of the bin that owns it (owner ≥ 0).
void gatherColours(const int *owner, std::ptrdiff_t n, const std::uint32_t *colours, std::uint32_t *out);

// out[x] = colours[chunkBase[x / 8] + lane[x]]: the columns of each run of eight (the last run may
// be shorter) take their colours from a window of eight consecutive entries that starts at the
// run's base, lane[x] in 0..7. A whole run reads all eight entries of its window, so colours must
// hold chunkBase[x / 8] + 8 entries for it. The zoomed sonogram's columns meet this when no run of
// eight columns shows more than eight bins: with AVX2, one load and one lane permutation per eight
// pixels instead of eight dependent loads.
void spreadColours(const std::uint32_t *colours, const int *chunkBase, const std::int32_t *lane, std::ptrdiff_t n,
                   std::uint32_t *out);

// One row y of filled columns: out[x] = colour where tops[x] ≤ y (the column's curve has begun),
// else background[x].
void fillColumnsRow(const int *tops, std::ptrdiff_t n, int y, std::uint32_t colour, const std::uint32_t *background,
                    std::uint32_t *out);

}  // namespace vec
