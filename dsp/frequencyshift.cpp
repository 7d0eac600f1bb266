#include "frequencyshift.h"

#include "vectorops.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int anchorSpacing = 512;

// e^(−2πi·c) for a phase c in cycles, exact at multiples of a quarter cycle: the nearest quarter
// is taken out and applied by swapping and negating, and only the rest (|r| ≤ 1/8) goes through
// sin and cos.
Complex32f unitPhasor(long double cycles)
{
    const long double c = cycles - std::floor(cycles);
    const long double quarter = std::nearbyint(c * 4.0L);
    const double rest = double(c - quarter / 4.0L);
    const double angle = -2.0 * 3.14159265358979323846 * rest;
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    switch (int(quarter) & 3) {  // rotate by −quarter · 90°
    case 0: return {float(cs), float(sn)};
    case 1: return {float(sn), float(-cs)};
    case 2: return {float(-cs), float(-sn)};
    default: return {float(-sn), float(cs)};
    }
}

}  // namespace

void shiftFrequency(Complex32f *samples, qint64 count, float relativeFrequency, float phase)
{
    if (!samples || count <= 0 || !std::isfinite(relativeFrequency))
        return;
    // Exact in double: a float has 24 significant bits and the integer part is taken off.
    const double f = double(relativeFrequency) - std::floor(double(relativeFrequency));
    if (f == 0.0 && phase == 0.0f)
        return;
    const long double phaseCycles = -static_cast<long double>(phase) / (2.0L * 3.14159265358979323846L);

    // Phasors for the offsets 0 .. spacing−1 within a stretch, from the exact product f·j.
    const int stretch = int(std::min<qint64>(count, anchorSpacing));
    std::vector<Complex32f> offsets(static_cast<std::size_t>(stretch));
    for (int j = 0; j < stretch; ++j)
        offsets[std::size_t(j)] = unitPhasor(static_cast<long double>(f) * j);

    std::vector<Complex32f> rotation(static_cast<std::size_t>(stretch));
    for (qint64 start = 0; start < count; start += stretch) {
        // f·start is exact in long double (64-bit mantissa) for any block a QVector can hold.
        const Complex32f anchor = unitPhasor(static_cast<long double>(f) * start + phaseCycles);
        const int n = int(std::min<qint64>(stretch, count - start));
        vec::multiplyScalar(offsets.data(), anchor, rotation.data(), n);
        vec::multiply(samples + start, rotation.data(), samples + start, n);
    }
}
