#include "levelkernels.h"

#include "kerneldispatch.h"

#include <algorithm>
#include <cstring>

#if TARVIX_KERNELS_HAVE_AVX2
#include <immintrin.h>
#endif

namespace vec {

namespace {

TARVIX_KERNEL_BODY void averagedLevelsRun(const Complex32f *__restrict x, float *__restrict powers,
                                          std::uint8_t *__restrict levels, std::ptrdiff_t n, int base)
{
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float p = x[k].re * x[k].re + x[k].im * x[k].im;
        const float mean = 0.5f * (p + powers[k]);
        powers[k] = p;
        std::uint32_t bits;
        std::memcpy(&bits, &mean, sizeof bits);
        const int level = int(bits >> 20) - base;
        levels[k] = std::uint8_t(level < 0 ? 0 : level > 254 ? 254 : level);
    }
}

TARVIX_KERNEL_BODY void averagedLevelsBody(const Complex32f *x, float *powers, std::uint8_t *levels,
                                           std::ptrdiff_t n, int base)
{
    // The transform's negative frequencies (its upper half) come first.
    const std::ptrdiff_t half = n / 2;
    averagedLevelsRun(x + half, powers, levels, n - half, base);
    averagedLevelsRun(x, powers + (n - half), levels + (n - half), half, base);
}

// Two tables, so that equal levels in a row do not wait on each other's increments.
TARVIX_KERNEL_BODY int rankOfEvenBytesBody(const std::uint8_t *v, std::ptrdiff_t n, int rank, int)
{
    int counts[2][256] = {};
    std::ptrdiff_t k = 0;
    for (; k + 3 < n; k += 4) {
        ++counts[0][v[k]];
        ++counts[1][v[k + 2]];
    }
    for (; k < n; k += 2)
        ++counts[0][v[k]];
    int below = 0;
    for (int level = 0; level < 256; ++level) {
        below += counts[0][level] + counts[1][level];
        if (below > rank)
            return level;
    }
    return 255;
}

constexpr std::ptrdiff_t rankColumns = 64;  // columns searched together: their rows' lines stay cached

typedef std::uint8_t Bytes32 __attribute__((vector_size(32)));

// counts[j] += how many of the rows' bytes in column j are at most most[j], for a whole block of
// columns: byte counts in two vectors over up to 255 rows at a time.
TARVIX_KERNEL_BODY void blockAtMost(const std::uint8_t *rows, std::ptrdiff_t n, std::ptrdiff_t bins,
                                    const std::uint8_t *most, std::uint16_t *counts)
{
    Bytes32 most0, most1;
    std::memcpy(&most0, most, 32);
    std::memcpy(&most1, most + 32, 32);
    for (std::ptrdiff_t r0 = 0; r0 < n; r0 += 255) {
        Bytes32 part0 = {}, part1 = {};
        const std::ptrdiff_t r1 = std::min(n, r0 + 255);
        for (std::ptrdiff_t r = r0; r < r1; ++r) {
            Bytes32 v0, v1;
            std::memcpy(&v0, rows + r * bins, 32);
            std::memcpy(&v1, rows + r * bins + 32, 32);
            part0 -= reinterpret_cast<Bytes32>(v0 <= most0);  // a true comparison is all ones: −1
            part1 -= reinterpret_cast<Bytes32>(v1 <= most1);
        }
        for (int j = 0; j < 32; ++j) {
            counts[j] = std::uint16_t(counts[j] + part0[j]);
            counts[32 + j] = std::uint16_t(counts[32 + j] + part1[j]);
        }
    }
}

// The same for a narrower block (the last), a byte at a time.
TARVIX_KERNEL_BODY void columnsAtMost(const std::uint8_t *rows, std::ptrdiff_t n, std::ptrdiff_t bins,
                                      std::ptrdiff_t width, const std::uint8_t *most, std::uint16_t *counts)
{
    for (std::ptrdiff_t r = 0; r < n; ++r)
        for (std::ptrdiff_t j = 0; j < width; ++j)
            counts[j] = std::uint16_t(counts[j] + (rows[r * bins + j] <= most[j] ? 1 : 0));
}

// A halving search per column, all columns of a block at once: eight counts of the block's rows
// find a level among 256, and the counts of its last steps are those under and at it. (Starting
// from the last search's levels saved nothing: between two searches, every 256 frames, the
// levels of some columns of almost every block move by several steps.)
TARVIX_KERNEL_BODY void columnRanksBody(const std::uint8_t *first, std::ptrdiff_t firstRows, const std::uint8_t *second,
                                        std::ptrdiff_t rows, std::ptrdiff_t bins, int rank, std::uint8_t *level,
                                        std::uint16_t *below, std::uint16_t *at)
{
    for (std::ptrdiff_t b0 = 0; b0 < bins; b0 += rankColumns) {
        const std::ptrdiff_t width = std::min(rankColumns, bins - b0);
        std::uint8_t lo[rankColumns], hi[rankColumns], probe[rankColumns] = {};
        std::uint16_t under[rankColumns], upTo[rankColumns], counts[rankColumns];
        for (std::ptrdiff_t j = 0; j < width; ++j) {
            lo[j] = 0;
            hi[j] = 255;
            under[j] = 0;                       // bytes under lo
            upTo[j] = std::uint16_t(rows);      // bytes at or under hi
        }
        for (int step = 0; step < 8; ++step) {
            for (std::ptrdiff_t j = 0; j < width; ++j)
                probe[j] = std::uint8_t((lo[j] + hi[j]) / 2);
            for (std::ptrdiff_t j = 0; j < rankColumns; ++j)
                counts[j] = 0;
            if (width == rankColumns) {
                blockAtMost(first + b0, firstRows, bins, probe, counts);
                blockAtMost(second + b0, rows - firstRows, bins, probe, counts);
            } else {
                columnsAtMost(first + b0, firstRows, bins, width, probe, counts);
                columnsAtMost(second + b0, rows - firstRows, bins, width, probe, counts);
            }
            for (std::ptrdiff_t j = 0; j < width; ++j) {
                const bool reaches = counts[j] > rank;
                hi[j] = reaches ? probe[j] : hi[j];
                upTo[j] = reaches ? counts[j] : upTo[j];
                lo[j] = reaches ? lo[j] : std::uint8_t(probe[j] + 1);
                under[j] = reaches ? under[j] : counts[j];
            }
        }
        for (std::ptrdiff_t j = 0; j < width; ++j) {
            level[b0 + j] = lo[j];
            below[b0 + j] = under[j];
            at[b0 + j] = std::uint16_t(upTo[j] - under[j]);
        }
    }
}

#if TARVIX_KERNELS_HAVE_AVX2

// Eight bins' powers in order: the squares' pairwise sums come out with the middle quarters
// swapped.
__attribute__((target("avx2"))) inline __m256 powersOfEight(const Complex32f *x)
{
    const __m256 a = _mm256_loadu_ps(&x[0].re);
    const __m256 b = _mm256_loadu_ps(&x[4].re);
    const __m256 sums = _mm256_hadd_ps(_mm256_mul_ps(a, a), _mm256_mul_ps(b, b));
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(sums), 0xD8));
}

__attribute__((target("avx2"))) inline __m256i levelsOfEight(const Complex32f *x, float *powers, __m256i base)
{
    const __m256 p = powersOfEight(x);
    const __m256 mean = _mm256_mul_ps(_mm256_set1_ps(0.5f), _mm256_add_ps(p, _mm256_loadu_ps(powers)));
    _mm256_storeu_ps(powers, p);
    const __m256i level = _mm256_sub_epi32(_mm256_srli_epi32(_mm256_castps_si256(mean), 20), base);
    return _mm256_min_epi32(_mm256_max_epi32(level, _mm256_setzero_si256()), _mm256_set1_epi32(254));
}

// Runs of 32 bins: four vectors of levels packed into one of bytes.
__attribute__((target("avx2"))) void averagedLevelsRunAvx2(const Complex32f *__restrict x, float *__restrict powers,
                                                           std::uint8_t *__restrict levels, std::ptrdiff_t n,
                                                           int base)
{
    const __m256i baseVector = _mm256_set1_epi32(base);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::ptrdiff_t k = 0;
    for (; k + 32 <= n; k += 32) {
        const __m256i l0 = levelsOfEight(x + k, powers + k, baseVector);
        const __m256i l1 = levelsOfEight(x + k + 8, powers + k + 8, baseVector);
        const __m256i l2 = levelsOfEight(x + k + 16, powers + k + 16, baseVector);
        const __m256i l3 = levelsOfEight(x + k + 24, powers + k + 24, baseVector);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(l0, l1), _mm256_packs_epi32(l2, l3));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(levels + k), _mm256_permutevar8x32_epi32(bytes, order));
    }
    averagedLevelsRun(x + k, powers + k, levels + k, n - k, base);
}

__attribute__((target("avx2"))) void averagedLevelsAvx2Body(const Complex32f *x, float *powers, std::uint8_t *levels,
                                                            std::ptrdiff_t n, int base)
{
    const std::ptrdiff_t half = n / 2;
    averagedLevelsRunAvx2(x + half, powers, levels, n - half, base);
    averagedLevelsRunAvx2(x, powers + (n - half), levels + (n - half), half, base);
}

// How many of the even bytes are at most `most`: the even bytes are the low halves of 16-bit
// lanes, compared as such; each lane's count stays far below 2^15 within a block.
__attribute__((target("avx2"))) std::ptrdiff_t evenBytesAtMost(const std::uint8_t *v, std::ptrdiff_t n, int most)
{
    constexpr std::ptrdiff_t block = 32 * 16384;
    const __m256i lowByte = _mm256_set1_epi16(0x00FF);
    const __m256i limit = _mm256_set1_epi16(short(most + 1));
    std::ptrdiff_t count = 0;
    std::ptrdiff_t k = 0;
    while (k + 32 <= n) {
        const std::ptrdiff_t end = std::min(n, k + block);
        __m256i lanes = _mm256_setzero_si256();
        for (; k + 32 <= end; k += 32) {
            const __m256i x = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(v + k)), lowByte);
            lanes = _mm256_sub_epi16(lanes, _mm256_cmpgt_epi16(limit, x));
        }
        const __m256i pairs = _mm256_madd_epi16(lanes, _mm256_set1_epi16(1));
        const __m128i four = _mm_add_epi32(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
        const __m128i two = _mm_add_epi32(four, _mm_shuffle_epi32(four, 0x4E));
        count += _mm_cvtsi128_si32(_mm_add_epi32(two, _mm_shuffle_epi32(two, 0xB1)));
    }
    for (; k < n; k += 2)  // k is even here: blocks are of 32
        count += v[k] <= most;
    return count;
}

// A search over the 256 levels from near, in steps that double until they pass the rank, then
// halve: a count of the bytes per step instead of a table filled per call, and where the rank
// moved by a level or two from near, three or four counts instead of eight.
__attribute__((target("avx2"))) int rankOfEvenBytesAvx2Body(const std::uint8_t *v, std::ptrdiff_t n, int rank,
                                                            int near)
{
    auto reaches = [&](int level) { return evenBytesAtMost(v, n, level) > rank; };
    // The answer is the lowest level that reaches the rank; 255 always does.
    int lo = 0, hi = 255;
    const int from = std::clamp(near, 0, 255);
    if (reaches(from)) {
        hi = from;
        for (int step = 1; hi > 0; step *= 2) {
            const int probe = std::max(0, hi - step);
            if (!reaches(probe)) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
    } else {
        lo = from + 1;
        for (int step = 1; lo < 255; step *= 2) {
            const int probe = std::min(255, lo + step - 1);
            if (reaches(probe)) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    }
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (reaches(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

#endif

}  // namespace

TARVIX_DISPATCH_SPLIT(void, averagedLevels,
                      (const Complex32f *x, float *powers, std::uint8_t *levels, std::ptrdiff_t n, int base),
                      (x, powers, levels, n, base))
TARVIX_DISPATCH(void, columnRanks,
                (const std::uint8_t *first, std::ptrdiff_t firstRows, const std::uint8_t *second, std::ptrdiff_t rows,
                 std::ptrdiff_t bins, int rank, std::uint8_t *level, std::uint16_t *below, std::uint16_t *at),
                (first, firstRows, second, rows, bins, rank, level, below, at))
TARVIX_DISPATCH_SPLIT(int, rankOfEvenBytes, (const std::uint8_t *v, std::ptrdiff_t n, int rank, int near),
                      (v, n, rank, near))

}  // namespace vec
