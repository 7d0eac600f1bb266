/*
 * Maps levels to palette indices and indices or owners to 32-bit pixels, each kernel built for the
 * baseline and AVX2 paths and chosen per call by the active path. The kernels share no state; each
 * reads its inputs and writes n outputs.
 */
#include "palettekernels.h"

#include "kerneldispatch.h"

#include <cstring>

namespace vec {

namespace {

// Each level is placed linearly as lo + (v − levelMin)·scale, and paletteIndex's result is
// narrowed to the stored byte.
TARVIX_KERNEL_BODY void levelsToPaletteIndicesBody(const float *__restrict v, std::ptrdiff_t n, float lo,
                                                   float levelMin, float scale, std::uint8_t *__restrict out)
{
    for (std::ptrdiff_t k = 0; k < n; ++k)
        out[k] = std::uint8_t(paletteIndex(lo + (v[k] - levelMin) * scale));
}

TARVIX_KERNEL_BODY void lookUpColoursBody(const std::uint8_t *__restrict index, std::ptrdiff_t n,
                                          const std::uint32_t *__restrict palette, std::uint32_t *__restrict out)
{
    // Indices are bytes, so palette needs an entry for every index value that occurs, up to 256.
    for (std::ptrdiff_t k = 0; k < n; ++k)
        out[k] = palette[index[k]];
}

TARVIX_KERNEL_BODY void gatherColoursBody(const int *__restrict owner, std::ptrdiff_t n,
                                          const std::uint32_t *__restrict colours, std::uint32_t *__restrict out)
{
    // Every owner[x] must index into colours.
    for (std::ptrdiff_t x = 0; x < n; ++x)
        out[x] = colours[owner[x]];
}

TARVIX_KERNEL_BODY void spreadColoursBody(const std::uint32_t *__restrict colours, const int *__restrict chunkBase,
                                          const std::int32_t *__restrict lane, std::ptrdiff_t n,
                                          std::uint32_t *__restrict out)
{
    // Whole runs first, with a fixed count the compiler unrolls.
    std::ptrdiff_t x0 = 0;
    // Each run of eight outputs picks from eight colours starting at chunkBase[x/8]; e.g.
    // chunkBase[1] = 10 and lane[9] = 3 give out[9] = colours[13].
    for (; x0 + 8 <= n; x0 += 8) {
        const std::uint32_t *window = colours + chunkBase[x0 / 8];
        for (int i = 0; i < 8; ++i)
            out[x0 + i] = window[lane[x0 + i]];
    }
    for (std::ptrdiff_t x = x0; x < n; ++x)
        out[x] = colours[chunkBase[x / 8] + lane[x]];
}

TARVIX_KERNEL_BODY void spreadColoursAvx2Body(const std::uint32_t *__restrict colours,
                                              const int *__restrict chunkBase, const std::int32_t *__restrict lane,
                                              std::ptrdiff_t n, std::uint32_t *__restrict out)
{
    // A variable shuffle of eight lanes: one vpermd.
    typedef std::uint32_t Colours __attribute__((vector_size(8 * sizeof(std::uint32_t))));
    typedef std::int32_t Lanes __attribute__((vector_size(8 * sizeof(std::int32_t))));
    std::ptrdiff_t x = 0;
    for (; x + 8 <= n; x += 8) {
        Colours window;
        Lanes select;
        // All eight colours are read from the chunk base, so colours needs eight entries past each
        // base of a whole run.
        std::memcpy(&window, colours + chunkBase[x / 8], sizeof window);
        std::memcpy(&select, lane + x, sizeof select);
        // __builtin_shuffle takes each select value modulo eight, so lane values must lie in 0..7
        // for this build to match the baseline.
        const Colours spread = __builtin_shuffle(window, select);
        std::memcpy(out + x, &spread, sizeof spread);
    }
    for (; x < n; ++x)
        out[x] = colours[chunkBase[x / 8] + lane[x]];
}

// Branch-free, since a spectrum's heights change at random from column to column.
TARVIX_KERNEL_BODY void fillColumnsRowBody(const int *__restrict tops, std::ptrdiff_t n, int y, std::uint32_t colour,
                                           const std::uint32_t *__restrict background,
                                           std::uint32_t *__restrict out)
{
    // For tops[x] = 5, pixel x takes colour in every row y ≥ 5 and the background above it.
    for (std::ptrdiff_t x = 0; x < n; ++x)
        out[x] = tops[x] <= y ? colour : background[x];
}

}  // namespace

// Each line defines a public function that calls its AVX2 or baseline build; spreadColours takes
// its separate AVX2 body.
TARVIX_DISPATCH(void, levelsToPaletteIndices,
                (const float *v, std::ptrdiff_t n, float lo, float levelMin, float scale, std::uint8_t *out),
                (v, n, lo, levelMin, scale, out))
TARVIX_DISPATCH(void, lookUpColours,
                (const std::uint8_t *index, std::ptrdiff_t n, const std::uint32_t *palette, std::uint32_t *out),
                (index, n, palette, out))
TARVIX_DISPATCH(void, gatherColours,
                (const int *owner, std::ptrdiff_t n, const std::uint32_t *colours, std::uint32_t *out),
                (owner, n, colours, out))
TARVIX_DISPATCH_SPLIT(void, spreadColours,
                      (const std::uint32_t *colours, const int *chunkBase, const std::int32_t *lane, std::ptrdiff_t n,
                       std::uint32_t *out),
                      (colours, chunkBase, lane, n, out))
TARVIX_DISPATCH(void, fillColumnsRow,
                (const int *tops, std::ptrdiff_t n, int y, std::uint32_t colour, const std::uint32_t *background,
                 std::uint32_t *out),
                (tops, n, y, colour, background, out))

}  // namespace vec
