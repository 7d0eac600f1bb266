#include "burstmeasure.h"

#include "burstedges.h"
#include "modulationclass.h"
#include "recordingsamples.h"
#include "regularfile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 longestRun = qint64(1) << 20;  // samples transformed at once
constexpr int marginFrames = 2;                 // read beyond the active frames, for the edges
constexpr double skirtNoise = 1.075;            // a band's noise with its raised-cosine skirts, per unit of width
constexpr double edgeSlack = 2.0;               // band samples: an edge this close to the file's end is that end

double decibels(double ratio) { return ratio > 0 ? 10.0 * std::log10(ratio) : Burst::unknown; }

} // namespace

BurstMeasurer::BurstMeasurer(const BurstScanPlan &_plan, const BurstSettings &_settings)
    : plan(_plan), settings(_settings)
{
}

bool BurstMeasurer::open(QString *reason)
{
    if (!isRegularFile(plan.recording.path, reason))
        return false;
    file.setFileName(plan.recording.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

void BurstMeasurer::readRun(qint64 first, qint64 count)
{
    run.resize(int(count));
    readRecordingSamples(file, plan.recording, first, count, run.data());
}

bool BurstMeasurer::edgesIn(qint64 first, qint64 count, const Band &coarse, qint64 &start, qint64 &end)
{
    readRun(first, count);
    spectrum.transform(run.constData(), count);
    const BandSignal band = spectrum.band(coarse.low, coarse.high);
    const double noise = noiseDensity * band.width * skirtNoise;
    const qint64 coreBegin = qint64(std::floor(double(std::max(coarse.start, first) - first) / band.step));
    const qint64 coreEnd = qint64(std::ceil(double(std::min(coarse.end, first + count) - first) / band.step));
    const bool findStart = coarse.start >= first;
    const bool findEnd = coarse.end <= first + count;
    const BurstEdges edges = findBurstEdges(band.samples, noise, coreBegin, coreEnd, findStart, findEnd);
    if (!edges.found())
        return false;
    const double length = double(band.samples.size());
    // A crossing lies half a sample before the first sample above it, and after the last.
    if (findStart)
        start = first == 0 && edges.start <= edgeSlack ? 0 : first + std::llround(edges.start * band.step + 0.5);
    if (findEnd)
        end = first + count == plan.samples && edges.end >= length - edgeSlack
                  ? plan.samples
                  : first + std::llround(edges.end * band.step + 0.5);
    return true;
}

bool BurstMeasurer::refineEdges(const BurstRegion &region, qint64 &start, qint64 &end)
{
    const qint64 n = plan.frameSize;
    Band coarse;
    coarse.start = region.firstFrame * n;
    coarse.end = std::min(plan.samples, (region.lastFrame + 1) * n);
    coarse.low = std::max(-0.5, double(region.lowBin - n / 2 - 1) / double(n));
    coarse.high = std::min(0.5, double(region.highBin - n / 2 + 1) / double(n));
    const qint64 first = std::max<qint64>(0, coarse.start - marginFrames * n);
    const qint64 last = std::min(plan.samples, coarse.end + marginFrames * n);
    // One run holds the whole burst, or two runs hold its two ends.
    const bool found = last - first <= longestRun
                           ? edgesIn(first, last - first, coarse, start, end)
                           : edgesIn(first, longestRun / 2, coarse, start, end)
                                 && edgesIn(last - longestRun / 2, longestRun / 2, coarse, start, end);
    if (!found)
        return false;
    start = std::clamp<qint64>(start, 0, plan.samples);
    end = std::clamp<qint64>(end, start, plan.samples);
    return end > start;
}

bool BurstMeasurer::measure(const BurstRegion &region, Burst &burst)
{
    const double rate = double(plan.recording.sampleRate);
    // White noise of variance σ² per sample gives a bin a mean power |X|² of σ² Σ w²: σ² is the
    // noise's power per unit of band (cycles per sample), taken as flat across the burst's band.
    noiseDensity = region.noisePerCell() / plan.windowEnergy;

    qint64 start = 0, end = 0;
    if (!refineEdges(region, start, end))
        return false;
    if (double(end - start) < settings.minDurationS * rate)
        return false;

    const qint64 count = std::min(end - start, longestRun);
    readRun(start, count);
    spectrum.transform(run.constData(), count);
    const qint64 n = plan.frameSize;
    const double low = std::max(-0.5, double(region.lowBin - n / 2 - 1) / double(n));
    const double high = std::min(0.5, double(region.highBin - n / 2 + 1) / double(n));

    // The spectrum's power above the noise across the coarse band, summed from below.
    const double noisePerBin = double(count) * noiseDensity;
    const qint64 lowBin = qint64(std::ceil(low * double(spectrum.size())));
    const qint64 highBin = qint64(std::floor(high * double(spectrum.size())));
    double total = 0;
    for (qint64 k = lowBin; k <= highBin; ++k)
        total += spectrum.power(k) - noisePerBin;
    if (!(total > 0))
        return false;
    qint64 occupiedLow = lowBin, occupiedHigh = highBin;
    double sum = 0;
    bool lowFound = false;
    for (qint64 k = lowBin; k <= highBin; ++k) {
        sum += spectrum.power(k) - noisePerBin;
        if (!lowFound && sum >= 0.005 * total) {
            occupiedLow = k;
            lowFound = true;
        }
        if (sum >= 0.995 * total) {
            occupiedHigh = k;
            break;
        }
    }
    double weighted = 0, weights = 0;
    for (qint64 k = occupiedLow; k <= occupiedHigh; ++k) {
        const double excess = spectrum.power(k) - noisePerBin;
        if (excess > 0) {
            weighted += excess * spectrum.frequency(k);
            weights += excess;
        }
    }
    const double binWidth = 1.0 / double(spectrum.size());
    const double bandLow = spectrum.frequency(occupiedLow) - 0.5 * binWidth;
    const double bandHigh = spectrum.frequency(occupiedHigh) + 0.5 * binWidth;
    double centre = weights > 0 ? weighted / weights : 0.5 * (bandLow + bandHigh);

    // The burst's own samples in its band, wide enough for a few dozen samples to classify.
    const double classWidth = std::max(bandHigh - bandLow, 16.0 / double(count));
    const double middle = 0.5 * (bandLow + bandHigh);
    const BandSignal band = spectrum.band(middle - 0.5 * classWidth, middle + 0.5 * classWidth);
    const double bandNoise = noiseDensity * band.width * skirtNoise;
    double power = 0, peak = 0;
    for (const Complex32f &z : band.samples) {
        const double p = double(z.re) * z.re + double(z.im) * z.im;
        power += p;
        peak = std::max(peak, p);
    }
    power /= double(std::max<size_t>(1, band.samples.size()));
    const double fullScale = fullScaleOf(plan.recording.resolution);
    const double occupiedNoise = noiseDensity * std::max(bandHigh - bandLow, 1.0 / double(n));

    const ModulationEstimate modulation = estimateModulation(band.samples, bandNoise);
    if (modulation.modulation == Modulation::Fsk && std::isfinite(modulation.centre))
        centre = band.centre + modulation.centre / band.step;

    burst = Burst();
    burst.start = start;
    burst.samples = end - start;
    burst.offsetHz = centre * rate;
    burst.lowHz = bandLow * rate;
    burst.highHz = bandHigh * rate;
    burst.bandwidthHz = (bandHigh - bandLow) * rate;
    burst.peakDbfs = decibels(peak / (fullScale * fullScale));
    burst.meanDbfs = decibels(power / (fullScale * fullScale));
    burst.snrDb = decibels((power - bandNoise) / occupiedNoise);
    burst.modulation = modulation.modulation;
    burst.elementUs = modulation.element * band.step / rate * 1e6;
    burst.symbolRate = rate / (modulation.symbol * band.step);
    burst.cut = start == 0 || end == plan.samples;
    return true;
}
