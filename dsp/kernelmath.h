#pragma once

// The scalar pieces the vector kernels and their scalar twins share. Private to dsp/.

#include "kerneldispatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kernelmath {

// The multiples of π/4 as a float plus the float-sized rest, so adding them to the small
// angle loses nothing of the constant's own rounding.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kPiLo = float(3.14159265358979323846 - double(kPi));
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kHalfPiLo = float(1.57079632679489661923 - double(kHalfPi));
constexpr float kQuarterPi = 0.78539816339744830962f;
constexpr float kQuarterPiLo = float(0.78539816339744830962 - double(kQuarterPi));
constexpr float kTanEighthPi = 0.41421356237309504880f;

// atan2 without branches so that a loop of it vectorises. The octant is found from |x| and |y|;
// the remaining angle (|t| ≤ tan π/8) goes through the minimax polynomial of Cephes' atanf,
// which is good to about one unit in the last place of a float.
TARVIX_KERNEL_BODY float atan2Kernel(float y, float x)
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float mn = std::min(ax, ay);
    const float mx = std::max(ax, ay);
    const bool upper = mn > kTanEighthPi * mx;
    const float num = upper ? mn - mx : mn;
    float den = upper ? mn + mx : mx;
    den = den == 0.0f ? 1.0f : den;
    const float t = num / den;
    const float z = t * t;
    float r = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * t + t;
    r = upper ? (r + kQuarterPiLo) + kQuarterPi : r;
    r = ay > ax ? (kHalfPiLo - r) + kHalfPi : r;
    r = std::copysign(1.0f, x) < 0.0f ? (kPiLo - r) + kPi : r;
    return std::copysign(r, y);
}

// The power of one sample as every power pass forms it: I² and Q² as floats, then their sum.
TARVIX_KERNEL_BODY float samplePower(float re, float im)
{
    return re * re + im * im;
}

// Natural logarithm: split off the binary exponent, fold the mantissa m to [√½, √2) and take
// ln m = 2·atanh(s) with s = (m − 1)/(m + 1), |s| ≤ 0.1716, whose series 2s(1 + s²/3 + s⁴/5
// + s⁶/7 + s⁸/9) is cut off below 2e-9 of the result. One division buys a polynomial of half
// the degree of Cephes' logf, and the loop is bound by the number of vector operations, not by
// their latency. m − 1 is exact and m + 1 and the quotient round once each, so near ln 1 = 0
// the result keeps its relative accuracy. Only called for finite positive values.
TARVIX_KERNEL_BODY float logKernel(float v)
{
    const bool tiny = v < 1.17549435e-38f;  // subnormal: lift into the normal range first
    v *= tiny ? 33554432.0f : 1.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int e = int(bits >> 23) - 126 - (tiny ? 25 : 0);  // the sign bit is 0 here
    bits = (bits & 0x007fffffu) | 0x3f000000u;
    float m;
    std::memcpy(&m, &bits, sizeof m);  // m in [0.5, 1)
    const bool low = m < 0.707106781186547524f;
    e = low ? e - 1 : e;
    m = low ? m + m : m;
    const float s = (m - 1.0f) / (m + 1.0f);
    const float w = s * s;
    float q = 2.0f / 9.0f;
    q = q * w + 2.0f / 7.0f;
    q = q * w + 2.0f / 5.0f;
    q = q * w + 2.0f / 3.0f;
    const float fe = float(e);
    // ln 2 as a float plus its rest, so that e·ln 2 keeps its accuracy for any exponent.
    constexpr float ln2Hi = 0.693359375f;
    constexpr float ln2Lo = -2.12194440e-4f;
    float r = s * w * q + fe * ln2Lo;
    r += s + s;
    r += fe * ln2Hi;
    return r;
}

// Eight floats in one vector value (two SSE registers on the baseline, one AVX register in the
// AVX2 build); comparisons and selects on it work lane by lane.
constexpr int laneCount = 8;
typedef float Lanes __attribute__((vector_size(laneCount * sizeof(float))));

// Filled through a reference: a vector value crossing a function boundary by value would
// tie the baseline and the AVX2 builds to different calling conventions.
TARVIX_KERNEL_BODY void loadLanes(Lanes &a, const float *p) { std::memcpy(&a, p, sizeof a); }

}  // namespace kernelmath
