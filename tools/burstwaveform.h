#pragma once

// One burst's clean waveform from its bits: the line coding into elements, the keying of a
// carrier (on-off, two tones with or without a Gaussian filter, binary phase, or none), and the
// measurements the truth states of it (its span to the sample, its 99 % bandwidth, its power).
// Deterministic and free of any library but the standard one, so the truth does not rest on the
// code it is used to measure.
//
// Time is counted in elements: the shortest pulse or gap the line coding makes (for NRZ a bit,
// for Manchester half a bit, for PWM and PPM the short pulse). The symbol rate of a burst is the
// number of elements per second. Every edge of the envelope (and, for PSK, every phase reversal)
// is a raised-cosine transition centred on the element boundary, so a burst's edges lie at the
// 50 % points of its envelope and its spectrum stays within a few times its rate.

#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace BurstWaveform {

constexpr double TwoPi = 6.283185307179586476925;

enum class Modulation { Ook, Fsk, Gfsk, Psk, Cw };
enum class Coding { None, Nrz, Manchester, Pwm, Ppm };

inline const char *modulationClass(Modulation m)  // the class a detector reports
{
    switch (m) {
    case Modulation::Ook: return "ook";
    case Modulation::Fsk:
    case Modulation::Gfsk: return "fsk";
    case Modulation::Psk: return "psk";
    case Modulation::Cw: return "cw";
    }
    return "unknown";
}

inline const char *modulationName(Modulation m)
{
    switch (m) {
    case Modulation::Ook: return "ook";
    case Modulation::Fsk: return "fsk";
    case Modulation::Gfsk: return "gfsk";
    case Modulation::Psk: return "psk";
    case Modulation::Cw: return "cw";
    }
    return "";
}

inline const char *codingName(Coding c)
{
    switch (c) {
    case Coding::None: return "";
    case Coding::Nrz: return "nrz";
    case Coding::Manchester: return "manchester";
    case Coding::Pwm: return "pwm";
    case Coding::Ppm: return "ppm";
    }
    return "";
}

// How a transmitter keys its bits.
struct Keying
{
    Modulation modulation = Modulation::Ook;
    Coding coding = Coding::Nrz;
    double symbolRate = 1000;  // elements per second; unused for a carrier
    double deviationHz = 0;    // FSK and GFSK: each tone's distance from the carrier
    int pwmLong = 2;           // PWM: the long pulse in elements; a bit lasts pwmLong + 1
    int ppmShortGap = 2;       // PPM: the gaps after the 1-element pulse, in elements
    int ppmLongGap = 4;
    int resetElements = 8;     // the least gap between repeated rows
    double carrierSeconds = 0; // a carrier's length
};

// The elements of a line signal: whether the carrier is on, and for FSK/PSK its sign.
struct Element
{
    bool on = false;
    int sign = 1;
};

// Manchester sends 1 as on-off (or mark-space) and 0 as off-on; PWM sends 1 as the long pulse;
// PPM sends 0 as the short gap, 1 as the long one, and ends each row with one more pulse so
// that its last gap can be seen; PSK reverses the phase for a 1, after one reference element.
inline void appendRow(const Keying &k, const QString &bits, std::vector<Element> &out)
{
    const bool keyed = k.modulation == Modulation::Ook;
    auto level = [&](bool high) {
        out.push_back(keyed ? Element{high, 1} : Element{true, high ? 1 : -1});
    };
    if (k.modulation == Modulation::Psk) {
        int sign = 1;
        out.push_back(Element{true, sign});
        for (QChar c : bits) {
            if (c == QLatin1Char('1'))
                sign = -sign;
            out.push_back(Element{true, sign});
        }
        return;
    }
    for (QChar c : bits) {
        const bool one = c == QLatin1Char('1');
        switch (k.coding) {
        case Coding::None:
        case Coding::Nrz: level(one); break;
        case Coding::Manchester: level(one); level(!one); break;
        case Coding::Pwm:
            for (int e = 0; e < (one ? k.pwmLong : 1); ++e)
                level(true);
            for (int e = 0; e < (one ? 1 : k.pwmLong); ++e)
                level(false);
            break;
        case Coding::Ppm:
            level(true);
            for (int e = 0; e < (one ? k.ppmLongGap : k.ppmShortGap); ++e)
                level(false);
            break;
        }
    }
    if (k.coding == Coding::Ppm)
        level(true);
}

inline int longestOffRun(const std::vector<Element> &elements)
{
    int longest = 0;
    int run = 0;
    for (const Element &e : elements) {
        run = e.on ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// The elements of a burst holding the rows in turn, separated by resets that are longer than
// any gap inside a row; the burst begins and ends with the carrier on.
inline std::vector<Element> lineElements(const Keying &k, const QStringList &rows)
{
    std::vector<std::vector<Element>> coded;
    int inner = 0;
    for (const QString &row : rows) {
        coded.emplace_back();
        appendRow(k, row, coded.back());
        inner = std::max(inner, longestOffRun(coded.back()));
    }
    const int reset = std::max(k.resetElements, inner + 4);
    std::vector<Element> out;
    for (const std::vector<Element> &row : coded) {
        if (!out.empty())
            out.insert(out.end(), size_t(reset), Element{false, 1});
        out.insert(out.end(), row.begin(), row.end());
    }
    while (!out.empty() && !out.back().on)
        out.pop_back();
    size_t first = 0;
    while (first < out.size() && !out[first].on)
        ++first;
    out.erase(out.begin(), out.begin() + long(first));
    return out;
}

// A clean burst at unit on-amplitude on the carrier (offset from the capture centre), with its
// span: samples [begin, end) run from the 50 % point of the first rising edge to that of the
// last falling edge. The waveform holds a short lead and tail for the ramps.
struct Waveform
{
    std::vector<std::complex<float>> samples;
    long begin = 0;
    long end = 0;
    int longestGap = 0;  // samples, the longest off time inside the burst
};

inline double raisedCosineStep(double x)  // 0 below -1/2, 1 above 1/2
{
    if (x <= -0.5)
        return 0.0;
    if (x >= 0.5)
        return 1.0;
    return 0.5 - 0.5 * std::cos(TwoPi * 0.5 * (x + 0.5));
}

// The value at time t (in elements) of a sequence of per-element values whose changes are
// raised-cosine transitions `width` elements wide, centred on the element boundaries. Before the
// first element and after the last the value is 0, or with holdEnds the first's and the last's.
template <typename ValueOf>
double smoothedLevel(double t, long count, double width, ValueOf valueOf, bool holdEnds = false)
{
    const long k = long(std::floor(t));
    const auto at = [&](long i) {
        if (holdEnds)
            return valueOf(std::clamp(i, 0L, count - 1));
        return i < 0 || i >= count ? 0.0 : valueOf(i);
    };
    const double here = at(k);
    const double fromStart = t - double(k);
    if (fromStart < width / 2)
        return at(k - 1) + (here - at(k - 1)) * raisedCosineStep(fromStart / width);
    if (1.0 - fromStart < width / 2)
        return here + (at(k + 1) - here) * raisedCosineStep((fromStart - 1.0) / width);
    return here;
}

// The Gaussian filter's response to one element-long rectangle (BT = 0.5), t in elements from
// the element's centre.
inline double gaussianPulse(double t, double bt = 0.5)
{
    const double c = TwoPi / 2 * bt / std::sqrt(std::log(2.0));
    return 0.5 * (std::erf(c * (t + 0.5)) - std::erf(c * (t - 0.5)));
}

// Synthesises the burst at `sampleRate` with its carrier at 0 Hz (see shiftCarrier).
inline Waveform synthesise(const Keying &k, const QStringList &rows, double sampleRate)
{
    Waveform w;
    std::vector<Element> elements;
    double elementSamples = 0;
    double edge = 0.25;  // ramp width in elements
    if (k.modulation == Modulation::Cw) {
        elementSamples = std::max(1.0, std::round(k.carrierSeconds * sampleRate));
        elements.push_back(Element{true, 1});
        edge = std::min(0.1, 1e-3 * sampleRate / elementSamples);
    } else {
        elementSamples = sampleRate / k.symbolRate;
        elements = lineElements(k, rows);
    }
    const long count = long(elements.size());
    const long lead = long(std::ceil(edge * elementSamples)) + 2;
    const long total = lead + long(std::ceil(count * elementSamples)) + lead;
    w.samples.resize(size_t(total));
    w.begin = lead;
    w.end = lead + long(std::lround(count * elementSamples));
    w.longestGap = int(std::ceil(longestOffRun(elements) * elementSamples));

    const auto envelope = [&](long i) { return elements[size_t(i)].on ? 1.0 : 0.0; };
    const auto sign = [&](long i) { return double(elements[size_t(i)].sign); };
    double tonePhase = 0;
    for (long n = 0; n < total; ++n) {
        const double t = (double(n - lead)) / elementSamples;  // elements since the burst's start
        const double amplitude = smoothedLevel(t, count, edge, envelope);
        double value = 1.0;
        double frequency = 0;
        switch (k.modulation) {
        case Modulation::Ook:
        case Modulation::Cw: break;
        case Modulation::Psk: value = smoothedLevel(t, count, 0.5, sign, true); break;
        case Modulation::Fsk:
            frequency += k.deviationHz * (t >= 0 && t < count ? sign(long(std::floor(t))) : 0.0);
            break;
        case Modulation::Gfsk: {
            double d = 0;
            const long c = long(std::floor(t));
            for (long i = std::max(0L, c - 3); i <= std::min(count - 1, c + 3); ++i)
                d += sign(i) * gaussianPulse(t - double(i) - 0.5);
            frequency += k.deviationHz * d;
            break;
        }
        }
        w.samples[size_t(n)] = std::complex<float>(std::polar(amplitude * value, tonePhase));
        tonePhase = std::fmod(tonePhase + TwoPi * frequency / sampleRate, TwoPi);
    }
    return w;
}

// Moves the burst to carrierHz, starting at the given phase.
inline void shiftCarrier(Waveform &w, double carrierHz, double phase, double sampleRate)
{
    for (size_t n = 0; n < w.samples.size(); ++n) {
        const double turn = std::fmod(carrierHz * double(n) / sampleRate, 1.0);
        w.samples[n] *= std::complex<float>(std::polar(1.0, phase + TwoPi * turn));
    }
}

// In-place radix-2 transform; the length is a power of two. The butterflies work on the
// values as pairs of doubles: std::complex's products check for infinities, and the loads and
// stores through it kept the loop several times slower.
inline void fft(std::vector<std::complex<double>> &x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    std::vector<double> cosines(n / 2), sines(n / 2);
    for (size_t k = 0; k < n / 2; ++k) {
        cosines[k] = std::cos(TwoPi * double(k) / double(n));
        sines[k] = -std::sin(TwoPi * double(k) / double(n));
    }
    double *values = reinterpret_cast<double *>(x.data());
    for (size_t len = 2; len <= n; len <<= 1) {
        const size_t half = len / 2;
        const size_t stride = n / len;
        for (size_t i = 0; i < n; i += len) {
            double *a = values + 2 * i;
            double *b = values + 2 * (i + half);
            for (size_t j = 0; j < half; ++j) {
                const double wr = cosines[j * stride];
                const double wi = sines[j * stride];
                const double vr = b[2 * j] * wr - b[2 * j + 1] * wi;
                const double vi = b[2 * j] * wi + b[2 * j + 1] * wr;
                const double ur = a[2 * j];
                const double ui = a[2 * j + 1];
                a[2 * j] = ur + vr;
                a[2 * j + 1] = ui + vi;
                b[2 * j] = ur - vr;
                b[2 * j + 1] = ui - vi;
            }
        }
    }
}

// The band holding 99 % of a waveform's power (0.5 % below it, 0.5 % above), in Hz, from the
// periodogram of the whole waveform, zero-padded to a power of two and to bins of 25 Hz or less
// so that a short burst's edges are exact to far less than its bandwidth; each edge is the outer
// side of the bin where the sum of the powers crosses its share.
struct Band
{
    double low = 0;
    double high = 0;
    double centre() const { return (low + high) / 2; }
    double width() const { return high - low; }
};

inline Band occupiedBand(const std::vector<std::complex<float>> &samples, double sampleRate)
{
    size_t n = 1;
    while (n < samples.size() || double(n) < sampleRate / 25)
        n <<= 1;
    std::vector<std::complex<double>> x(n);
    std::copy(samples.begin(), samples.end(), x.begin());
    fft(x);
    std::vector<double> power(n);
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        power[i] = std::norm(x[(i + n / 2) % n]);  // from -Fs/2 upwards
        total += power[i];
    }
    Band band;
    double sum = 0;
    bool lowFound = false;
    const double bin = sampleRate / double(n);
    for (size_t i = 0; i < n; ++i) {
        sum += power[i];
        const double hz = (double(i) - double(n / 2)) * bin;
        if (!lowFound && sum >= 0.005 * total) {
            band.low = hz - bin / 2;
            lowFound = true;
        }
        if (sum >= 0.995 * total) {
            band.high = hz + bin / 2;
            break;
        }
    }
    return band;
}

// Mean and peak of |s|² over the burst's span.
struct Power
{
    double mean = 0;
    double peak = 0;
};

inline Power spanPower(const Waveform &w)
{
    Power p;
    for (long n = w.begin; n < w.end; ++n) {
        const double e = std::norm(std::complex<double>(w.samples[size_t(n)]));
        p.mean += e;
        p.peak = std::max(p.peak, e);
    }
    p.mean /= double(std::max(1L, w.end - w.begin));
    return p;
}

}  // namespace BurstWaveform
