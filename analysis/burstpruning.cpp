#include "burstpruning.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double snrBelowThreshold = 2.0;
constexpr double echoBelow = 6.0;        // dB under the stronger burst's peak
constexpr double echoAlignment = 0.02;   // of the longer burst's length
constexpr int echoAlignmentFrames = 2;
constexpr double spurBelow = 20.0;       // dB under the stronger burst's peak: one aligned end makes a spur
constexpr double busyShare = 0.5;
constexpr double duplicateShare = 0.8;

qint64 endOf(const Burst &b) { return b.start + b.samples; }

bool bandsOverlap(const Burst &a, const Burst &b) { return a.lowHz <= b.highHz && b.lowHz <= a.highHz; }

bool isEcho(const Burst &weak, const Burst &strong, int frameSize)
{
    const qint64 tolerance = std::max<qint64>(echoAlignmentFrames * qint64(frameSize),
                                              qint64(echoAlignment * double(std::max(weak.samples, strong.samples))));
    return std::abs(weak.start - strong.start) <= tolerance && std::abs(endOf(weak) - endOf(strong)) <= tolerance
           && weak.peakDbfs <= strong.peakDbfs - echoBelow;
}

// A product of a much stronger burst (intermodulation, an image, the quantiser's spurs) that
// begins or ends with it; its other end is measured poorly in its little power. A cut burst's
// end at the file's end proves nothing, nor does one beside a cut burst.
bool isSpur(const Burst &weak, const Burst &strong, int frameSize)
{
    if (weak.cut || strong.cut || !(weak.peakDbfs <= strong.peakDbfs - spurBelow))
        return false;
    const qint64 tolerance = echoAlignmentFrames * qint64(frameSize);
    return std::abs(weak.start - strong.start) <= tolerance || std::abs(endOf(weak) - endOf(strong)) <= tolerance;
}

// The share of the carrier's time that the other bursts in its band fill.
double busyShareOf(const Burst &carrier, const std::vector<FoundBurst> &found)
{
    std::vector<std::pair<qint64, qint64>> spans;
    for (const FoundBurst &f : found) {
        if (f.region.carrier || !bandsOverlap(f.burst, carrier))
            continue;
        const qint64 from = std::max(f.burst.start, carrier.start);
        const qint64 to = std::min(endOf(f.burst), endOf(carrier));
        if (to > from)
            spans.emplace_back(from, to);
    }
    std::sort(spans.begin(), spans.end());
    qint64 covered = 0, reached = carrier.start;
    for (const auto &span : spans) {
        const qint64 from = std::max(span.first, reached);
        if (span.second > from) {
            covered += span.second - from;
            reached = span.second;
        }
    }
    return carrier.samples > 0 ? double(covered) / double(carrier.samples) : 0.0;
}

} // namespace

void pruneBursts(std::vector<FoundBurst> &found, const BurstSettings &settings, int frameSize)
{
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const FoundBurst &f) { return !(f.burst.snrDb >= settings.thresholdDb - snrBelowThreshold); }),
                found.end());
    std::sort(found.begin(), found.end(), [](const FoundBurst &a, const FoundBurst &b) { return a.burst.start < b.burst.start; });
    std::vector<char> dropped(found.size(), 0);
    for (size_t i = 0; i < found.size(); ++i) {
        const Burst &a = found[i].burst;
        if (found[i].region.carrier && busyShareOf(a, found) >= busyShare)
            dropped[i] = 1;
        // Echoes begin within the tolerance of each other: only the neighbours in start order.
        for (size_t j = i + 1; j < found.size(); ++j) {
            const Burst &b = found[j].burst;
            if (b.start - a.start > std::max<qint64>(2 * qint64(frameSize), qint64(echoAlignment * double(std::max(a.samples, b.samples)))))
                break;
            if (isEcho(b, a, frameSize))
                dropped[j] = 1;
            else if (isEcho(a, b, frameSize))
                dropped[i] = 1;
        }
    }
    for (size_t i = 0; i < found.size(); ++i) {
        for (size_t j = i + 1; j < found.size() && found[j].burst.start < endOf(found[i].burst); ++j) {
            if (isSpur(found[j].burst, found[i].burst, frameSize))
                dropped[j] = 1;
            else if (isSpur(found[i].burst, found[j].burst, frameSize))
                dropped[i] = 1;
        }
    }
    std::vector<FoundBurst> kept;
    for (size_t i = 0; i < found.size(); ++i) {
        if (!dropped[i])
            kept.push_back(found[i]);
    }
    found.swap(kept);
}

void removeDuplicates(std::vector<FoundBurst> &found)
{
    std::sort(found.begin(), found.end(), [](const FoundBurst &a, const FoundBurst &b) { return a.burst.start < b.burst.start; });
    std::vector<char> dropped(found.size(), 0);
    for (size_t i = 0; i < found.size(); ++i) {
        for (size_t j = i + 1; j < found.size() && found[j].burst.start < endOf(found[i].burst); ++j) {
            const Burst &a = found[i].burst;
            const Burst &b = found[j].burst;
            const double time = double(std::min(endOf(a), endOf(b)) - std::max(a.start, b.start));
            const double band = std::min(a.highHz, b.highHz) - std::max(a.lowHz, b.lowHz);
            if (time < duplicateShare * double(std::max(a.samples, b.samples))
                || band < duplicateShare * std::min(a.bandwidthHz, b.bandwidthHz))
                continue;
            dropped[a.peakDbfs >= b.peakDbfs ? j : i] = 1;
        }
    }
    std::vector<FoundBurst> kept;
    for (size_t i = 0; i < found.size(); ++i) {
        if (!dropped[i])
            kept.push_back(found[i]);
    }
    found.swap(kept);
}
