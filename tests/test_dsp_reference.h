#pragma once

// Slow, obviously-correct references for the signal-processing tests: everything in double,
// straight from the defining sums, no shared code with the library.

#include "complexsample.h"
#include "windowkind.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace ref {

using cd = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

inline double window(WindowKind kind, int k, int n)
{
    const double t = double(k) / double(n - 1);
    switch (kind) {
    case WindowKind::None: return 1.0;
    case WindowKind::Hamming: return 0.54 - 0.46 * std::cos(2 * pi * t);
    case WindowKind::Hann: return 0.5 - 0.5 * std::cos(2 * pi * t);
    case WindowKind::Bartlett: return 1.0 - std::fabs(2 * t - 1);
    case WindowKind::Blackman: return 0.42 - 0.5 * std::cos(2 * pi * t) + 0.08 * std::cos(4 * pi * t);
    }
    return 1.0;
}

// Frame data by the book: window, O(W²) DFT scaled by 1/W, magnitude, halves swapped, dB.
inline std::vector<double> frameData(const SampleBlock &x, int w, WindowKind kind, bool logMode)
{
    std::vector<double> out(std::size_t(x.size()), 0.0);
    const int frames = x.size() / w;
    for (int f = 0; f < frames; ++f) {
        for (int k = 0; k < w; ++k) {
            cd sum = 0;
            for (int n = 0; n < w; ++n) {
                const Complex32f s = x[f * w + n];
                sum += cd(s.re, s.im) * window(kind, n, w) * std::polar(1.0, -2 * pi * double(k) * n / w);
            }
            double m = std::abs(sum) / w;
            if (logMode && m > 0)
                m = 20 * std::log10(m);
            out[std::size_t(f * w + (k + w / 2) % w)] = m;
        }
    }
    return out;
}

inline SampleBlock tone(int n, double cyclesPerSample, double amplitude, double phase = 0)
{
    SampleBlock b(n);
    for (int k = 0; k < n; ++k) {
        const double a = 2 * pi * std::fmod(cyclesPerSample * k, 1.0) + phase;
        b[k] = Complex32f{float(amplitude * std::cos(a)), float(amplitude * std::sin(a))};
    }
    return b;
}

inline SampleBlock noise(int n, unsigned seed, double sigma = 1.0)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> d(0.0, sigma);
    SampleBlock b(n);
    for (auto &s : b)
        s = Complex32f{float(d(gen)), float(d(gen))};
    return b;
}

// R[n] = Σ_k x[k]·conj(q[k + n − K]) straight from the definition.
inline std::vector<cd> correlation(const SampleBlock &x, const SampleBlock &q)
{
    const int K = x.size();
    const int L = q.size();
    std::vector<cd> r(std::size_t(K + L));
    for (int n = 0; n < K + L; ++n) {
        cd sum = 0;
        // Only the k for which 0 ≤ k + n − K < L contribute.
        for (int k = std::max(0, K - n); k < std::min(K, K + L - n); ++k) {
            const int j = k + n - K;
            sum += cd(x[k].re, x[k].im) * std::conj(cd(q[j].re, q[j].im));
        }
        r[std::size_t(n)] = sum;
    }
    return r;
}

}  // namespace ref
