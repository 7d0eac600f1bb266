#include "densitymap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__clang__)
#define TARVIX_VECTOR_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define TARVIX_VECTOR_KERNEL
#endif

namespace density {

namespace {

// Pixel indices are worked out a chunk at a time in a loop the compiler can vectorise; the
// increments (a scatter with collisions) then run as a plain loop.
constexpr int chunk = 512;

TARVIX_VECTOR_KERNEL
void traceIndices(const float *__restrict values, int first, int n, int width, float half, float scale,
                  float step, float yLimit, long long *__restrict idx)
{
    for (int j = 0; j < n; ++j) {
        const float fx = float(first + j) * step;
        const int x = int(double(fx) + 0.5);  // fx lies in [0, width]
        float fy = half - scale * values[j];
        // Rows past −2 or height + 1 can never give an index inside the map; clamping them
        // there (NaN included) keeps the conversion defined without changing any count.
        fy = fy > -2.0f ? fy : -2.0f;
        fy = fy < yLimit ? fy : yLimit;
        const int y = int(fy);
        idx[j] = (long long)y * width + x;
    }
}

TARVIX_VECTOR_KERNEL
void planeIndices(const Complex32f *__restrict samples, int n, int width, float scale, float cx, float cy,
                  float limit, long long *__restrict idx)
{
    for (int j = 0; j < n; ++j) {
        float fx = samples[j].re / scale + cx;
        float fy = samples[j].im / scale + cy;
        const bool numbers = fx == fx && fy == fy;
        fx = fx > -limit ? fx : -limit;
        fx = fx < limit ? fx : limit;
        fy = fy > -limit ? fy : -limit;
        fy = fy < limit ? fy : limit;
        idx[j] = numbers ? (long long)int(fx) + (long long)int(fy) * width : -1;
    }
}

void scatter(const long long *idx, int n, long long size, int *counts)
{
    for (int j = 0; j < n; ++j)
        if ((unsigned long long)idx[j] < (unsigned long long)size)
            ++counts[idx[j]];
}

}  // namespace

void countTracePoints(const float *values, qint64 m, int width, int height, float half, float scale, float step,
                      int *counts)
{
    if (width <= 0 || height <= 0 || m <= 0)
        return;
    const long long size = (long long)width * height;
    const float yLimit = float(height) + 1.0f;
    long long idx[chunk];
    for (qint64 first = 0; first < m; first += chunk) {
        const int n = int(std::min<qint64>(chunk, m - first));
        traceIndices(values + first, int(first), n, width, half, scale, step, yLimit, idx);
        scatter(idx, n, size, counts);
    }
}

void countPlanePoints(const Complex32f *samples, qint64 n, int width, int height, float scale, float cx, float cy,
                      int *counts)
{
    if (width <= 0 || height <= 0 || n <= 0)
        return;
    const long long size = (long long)width * height;
    if (!(scale != 0.0f)) {
        const long long centre = (long long)int(cx) + (long long)int(cy) * width;
        if (centre >= 0 && centre < size)
            counts[centre] += int(std::min<qint64>(n, std::numeric_limits<int>::max() - counts[centre]));
        return;
    }
    // Beyond ±2·size no pair (x, y) can land inside the map; clamping there keeps the
    // conversion to int defined for NaN and infinities (NaN ends at −limit).
    const float limit = float(std::min<long long>(2 * size + 2, 1LL << 30));
    long long idx[chunk];
    for (qint64 first = 0; first < n; first += chunk) {
        const int len = int(std::min<qint64>(chunk, n - first));
        planeIndices(samples + first, len, width, scale, cx, cy, limit, idx);
        scatter(idx, len, size, counts);
    }
}

TARVIX_VECTOR_KERNEL
int maxCount(const int *__restrict counts, qint64 n)
{
    int best = 0;
    for (qint64 k = 0; k < n; ++k)
        best = counts[k] > best ? counts[k] : best;
    return best;
}

TARVIX_VECTOR_KERNEL
void countsToColours(const int *__restrict counts, int n, float factor, const quint32 *__restrict palette,
                     quint32 *__restrict out)
{
    for (int x = 0; x < n; ++x) {
        const double scaled = double(float(counts[x]) * factor) + 0.5;
        int level = scaled < 254.0 ? int(scaled) : 254;
        level = level > 0 ? level : 0;
        out[x] = palette[level];
    }
}

}  // namespace density
