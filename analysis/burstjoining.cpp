#include "burstjoining.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double gapElements = 12.0;  // on-off keying: longest gap within a burst, in elements (a row's reset, some 4 past its longest gap)
constexpr double toneLevels = 6.0;    // fsk: the tones' peaks within this many dB
constexpr double sharedTime = 0.5;    // fsk: of the shorter one's length at the same time
constexpr double toneSpacing = 16.0;  // fsk: centres at most this many of the wider one's width apart

qint64 endOf(const Burst &b) { return b.start + b.samples; }

bool bandsOverlap(const Burst &a, const Burst &b) { return a.lowHz <= b.highHz && b.lowHz <= a.highHz; }

bool onOff(const FoundBurst &f) { return f.burst.modulation == Modulation::Ook; }

BurstRegion joinedRegion(const BurstRegion &a, const BurstRegion &b)
{
    BurstRegion r = a;
    r.firstFrame = std::min(a.firstFrame, b.firstFrame);
    r.lastFrame = std::max(a.lastFrame, b.lastFrame);
    r.lowBin = std::min(a.lowBin, b.lowBin);
    r.highBin = std::max(a.highBin, b.highBin);
    r.noiseSum = a.noiseSum + b.noiseSum;
    r.cells = a.cells + b.cells;
    r.strongCells = a.strongCells + b.strongCells;
    return r;
}

// A piece of on-off keying: keyed, or a single pulse (which measures as a carrier).
bool keyingPiece(const FoundBurst &f) { return onOff(f) || f.burst.modulation == Modulation::Cw; }

// a, then b after a gap on the same band, the gap within twelve elements of on-off keying (an
// element is known of at least one of them; a piece of a single pulse has none).
bool keyingGap(const FoundBurst &a, const FoundBurst &b, double sampleRate)
{
    if (!keyingPiece(a) || !keyingPiece(b) || !(onOff(a) || onOff(b)) || !bandsOverlap(a.burst, b.burst))
        return false;
    double element = 0;
    for (const FoundBurst *f : {&a, &b}) {
        if (onOff(*f) && std::isfinite(f->burst.elementUs))
            element = std::max(element, f->burst.elementUs * 1e-6 * sampleRate);
    }
    const qint64 gap = b.burst.start - endOf(a.burst);
    return element > 0 && gap > 0 && double(gap) <= gapElements * element;
}

// Two tones of one frequency-keyed burst: on-off keyed each, about as strong, mostly at the
// same time, on separate bands not too far apart.
bool tonePair(const FoundBurst &a, const FoundBurst &b)
{
    if (!onOff(a) || !onOff(b) || bandsOverlap(a.burst, b.burst))
        return false;
    if (std::abs(a.burst.peakDbfs - b.burst.peakDbfs) > toneLevels)
        return false;
    const qint64 shared = std::min(endOf(a.burst), endOf(b.burst)) - std::max(a.burst.start, b.burst.start);
    if (double(shared) < sharedTime * double(std::min(a.burst.samples, b.burst.samples)))
        return false;
    const double width = std::max(a.burst.bandwidthHz, b.burst.bandwidthHz);
    return std::abs(a.burst.offsetHz - b.burst.offsetHz) <= toneSpacing * width;
}

// Measures the two as one; true (and a replaced by it) when accept says the result is one burst.
template <typename Accept>
bool tryJoin(FoundBurst &a, const FoundBurst &b, const RegionMeasure &measure, Accept accept)
{
    if (a.region.frameSize != b.region.frameSize)
        return false;  // regions of two passes have no common grid
    FoundBurst both;
    both.region = joinedRegion(a.region, b.region);
    if (!measure(both.region, both.burst) || !accept(both.burst))
        return false;
    a = both;
    return true;
}

} // namespace

void joinSplitBursts(std::vector<FoundBurst> &found, double sampleRate, const RegionMeasure &measure)
{
    auto byStart = [](const FoundBurst &x, const FoundBurst &y) { return x.burst.start < y.burst.start; };
    std::sort(found.begin(), found.end(), byStart);
    // No join reaches further after a burst's end than the longest gap keying allows.
    double element = 0;
    for (const FoundBurst &f : found) {
        if (onOff(f) && std::isfinite(f.burst.elementUs))
            element = std::max(element, f.burst.elementUs * 1e-6 * sampleRate);
    }
    const qint64 reach = qint64(std::ceil(gapElements * element));
    for (size_t i = 0; i < found.size(); ++i) {
        if (found[i].region.carrier)
            continue;
        for (size_t j = i + 1; j < found.size();) {
            if (found[j].burst.start > endOf(found[i].burst) + reach)
                break;
            bool done = false;
            if (!found[j].region.carrier) {
                if (keyingGap(found[i], found[j], sampleRate))
                    done = tryJoin(found[i], found[j], measure, [](const Burst &) { return true; });
                else if (tonePair(found[i], found[j]))
                    done = tryJoin(found[i], found[j], measure, [](const Burst &b) { return b.modulation == Modulation::Fsk; });
            }
            if (done)
                found.erase(found.begin() + qint64(j));
            j = done ? i + 1 : j + 1;
        }
    }
    std::sort(found.begin(), found.end(), byStart);
}
