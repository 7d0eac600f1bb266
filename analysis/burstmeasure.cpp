#include "burstmeasure.h"

#include "burstedges.h"
#include "modulationclass.h"
#include "occupiedband.h"
#include "blockfile.h"
#include "regularfile.h"
#include "vectorops.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr qint64 longestRun = qint64(1) << 18;  // samples transformed at once: some 20 MB per measuring thread
// The runs at a long burst's two ends: the most samples whose padded transform is 2^17 points
// (halves of 2^17 samples took transforms of 2^18, more padding than run).
constexpr qint64 halfRun = 116495;
constexpr int marginFrames = 2;                 // read beyond the active frames, for the edges
constexpr double skirtNoise = 1.075;            // a band's noise with its raised-cosine skirts, per unit of width
constexpr double coreShare = 0.9;               // of the power, in the band the edges, class and centre come from
constexpr double skirtReach = 4.0;              // core widths either side of the core holding the 99 % band
constexpr double classOversampling = 4.0;       // band samples per cycle of width: transitions placed finely
constexpr double sharpWidth = 20.0;             // cycles over the burst's length: a band rising within 5 % of it (wider adds noise, not sharpness, to slow edges)
constexpr double edgeSlack = 2.0;               // band samples: an edge this close to the file's end is that end
constexpr double riseTimes = 4.0;               // band samples of the edges' band a margin adds when an edge lies at a run's end

double decibels(double ratio) { return ratio > 0 ? 10.0 * std::log10(ratio) : Burst::unknown; }

// Σ w² of the Hann window the passes use on frames of n samples.
double hannEnergy(int n)
{
    std::vector<float> window(static_cast<size_t>(n));
    vec::windowCoefficients(WindowKind::Hann, window.data(), n);
    double energy = 0;
    for (float w : window)
        energy += double(w) * double(w);
    return energy;
}

} // namespace

namespace {

// The buffers measurers left, for the next ones.
struct BufferPool
{
    // Sets kept: enough for the measuring threads of a small machine; a many-core one's threads
    // would keep, while the fine pass scans, what they needed only at once.
    static constexpr size_t most = 4;
    std::mutex mutex;
    std::vector<std::unique_ptr<BurstMeasurer::Buffers>> sets;
};

BufferPool &bufferPool()
{
    static BufferPool pool;
    return pool;
}

std::unique_ptr<BurstMeasurer::Buffers> takeBuffers()
{
    BufferPool &pool = bufferPool();
    {
        const std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.sets.empty()) {
            std::unique_ptr<BurstMeasurer::Buffers> set = std::move(pool.sets.back());
            pool.sets.pop_back();
            return set;
        }
    }
    auto set = std::make_unique<BurstMeasurer::Buffers>();
    set->spectrum.reserve(longestRun);
    // The class's line search pads a band (at most its run's transform) to twice.
    set->modulationWork.capacity = 2 * RunSpectrum::transformSize(longestRun);
    set->modulationWork.bins = allocateUnfilledFftBuffer(set->modulationWork.capacity);
    return set;
}

void giveBack(std::unique_ptr<BurstMeasurer::Buffers> set)
{
    BufferPool &pool = bufferPool();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.sets.size() < BufferPool::most)
        pool.sets.push_back(std::move(set));
}

} // namespace

void releaseMeasurementBuffers()
{
    BufferPool &pool = bufferPool();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    pool.sets.clear();
}

BurstMeasurer::BurstMeasurer(const BurstScanPlan &_plan, const BurstSettings &_settings)
    : plan(_plan), settings(_settings), buffers(takeBuffers()), spectrum(buffers->spectrum),
      narrowBand(buffers->narrowBand), wideBand(buffers->wideBand), edgesWork(buffers->edgesWork),
      modulationWork(buffers->modulationWork)
{
}

BurstMeasurer::~BurstMeasurer() { giveBack(std::move(buffers)); }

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

void BurstMeasurer::transformRun(qint64 first, qint64 count)
{
    // Read straight into the transform's buffer (a file that shrank since leaves zeros).
    Complex32f *run = spectrum.load(count);
    readSampleRun(file, plan.recording, first, count, run);
    // Without the receiver's constant offset, which would sit in a burst at the centre's band.
    for (qint64 k = 0; k < count; ++k) {
        run[k].re -= plan.offset.re;
        run[k].im -= plan.offset.im;
    }
    spectrum.transformLoaded();
    transformed.first = first;
    transformed.count = count;
}

bool BurstMeasurer::edgesIn(qint64 first, qint64 count, const Band &coarse, qint64 &start, qint64 &end)
{
    transformRun(first, count);
    // The envelope in the band that holds most of the burst's power, not the wider one of its
    // frames' bins: a narrow burst stands far higher above the noise there. (The band of 99 %
    // of keyed rectangular pulses is ten times wider than that of 90 %, for the last 9 %.)
    // With the band of nearly all the power, which sharpens the edges below.
    const double shares[2] = {coreShare, 0.99};
    OccupiedBand bands[2];
    occupiedBands(spectrum, coarse.low, coarse.high, double(count) * noiseDensity, shares, bands, 2, false);
    const OccupiedBand &occupied = bands[0], &whole = bands[1];
    if (!occupied.found)
        return false;
    const double pad = 0.25 * occupied.width() + 2.0 / double(spectrum.size());
    const BandSignal &band = narrowBand;
    spectrum.band(std::max(coarse.low, occupied.low - pad), std::min(coarse.high, occupied.high + pad), 2.0, narrowBand);
    const double noise = noiseDensity * band.width * skirtNoise;
    const qint64 coreBegin = qint64(std::floor(double(std::max(coarse.start, first) - first) / band.step));
    const qint64 coreEnd = qint64(std::ceil(double(std::min(coarse.end, first + count) - first) / band.step));
    const bool findStart = coarse.start >= first;
    const bool findEnd = coarse.end <= first + count;
    BurstEdges edges = findBurstEdges(band.samples, noise, coreBegin, coreEnd, findStart, findEnd, edgesWork);
    if (!edges.found())
        return false;
    if ((findStart && first > 0 && edges.start <= 1.0)
        || (findEnd && first + count < plan.samples && edges.end >= double(band.samples.size()) - 1.0))
        edgeAtRunEnd = std::max(edgeAtRunEnd, band.step);
    // Sharpened in the band of nearly all the power, at least wide enough to rise within a
    // fraction of the burst's length.
    const double length = (edges.end - edges.start) * band.step;
    const double wide = std::min(1.0, std::max(whole.width() + 2 * pad, sharpWidth / std::max(1.0, length)));
    const double centre = 0.5 * (occupied.low + occupied.high);
    const BandSignal &sharp = wideBand;
    spectrum.band(centre - 0.5 * wide, centre + 0.5 * wide, 2.0, wideBand);
    const double scale = band.step / sharp.step;
    BurstEdges rough = edges;
    rough.start = findStart && edges.start > 0 ? edges.start * scale : 0.0;
    rough.end = findEnd && edges.end < double(band.samples.size()) ? edges.end * scale : double(sharp.samples.size());
    rough.firstOnEnd *= scale;
    rough.lastOnBegin *= scale;
    const BurstEdges sharpened = sharpenBurstEdges(sharp.samples, noiseDensity * sharp.width * skirtNoise,
                                                   qint64(coreBegin * scale), qint64(coreEnd * scale), rough, 2 * scale, edgesWork);
    // A crossing lies half a sample before the first sample above it, and after the last.
    if (findStart)
        start = first == 0 && edges.start <= edgeSlack ? 0 : first + std::llround(sharpened.start * sharp.step + 0.5);
    if (findEnd)
        end = first + count == plan.samples && edges.end >= double(band.samples.size()) - edgeSlack
                  ? plan.samples
                  : first + std::llround(sharpened.end * sharp.step + 0.5);
    return true;
}

int BurstMeasurer::frameSizeOf(const BurstRegion &region) const
{
    return region.frameSize > 0 ? region.frameSize : plan.frameSize;
}

bool BurstMeasurer::refineEdges(const BurstRegion &region, qint64 &start, qint64 &end)
{
    const qint64 n = frameSizeOf(region);
    Band coarse;
    coarse.start = region.firstFrame * n;
    coarse.end = std::min(plan.samples, (region.lastFrame + 1) * n);
    coarse.low = std::max(-0.5, double(region.lowBin - n / 2 - 1) / double(n));
    coarse.high = std::min(0.5, double(region.highBin - n / 2 + 1) / double(n));
    // One run holds the whole burst, or two runs hold its two ends.
    bool found = false;
    // The envelope of a narrow band rises slowly, over more than the margin of a narrow burst:
    // an edge found at a run's end (not the file's) is looked for once more with a margin of a
    // few of that band's rise times.
    for (qint64 margin = marginFrames * n, attempt = 0; attempt < 2; ++attempt) {
        const qint64 first = std::max<qint64>(0, coarse.start - margin);
        const qint64 last = std::min(plan.samples, coarse.end + margin);
        edgeAtRunEnd = 0;
        found = last - first <= longestRun
                    ? edgesIn(first, last - first, coarse, start, end)
                    : edgesIn(first, halfRun, coarse, start, end)
                          && edgesIn(last - halfRun, halfRun, coarse, start, end);
        if (!found || edgeAtRunEnd == 0)
            break;
        margin = std::min(longestRun / 4, margin + qint64(std::ceil(riseTimes * edgeAtRunEnd)));
    }
    if (!found)
        return false;
    start = std::clamp<qint64>(start, 0, plan.samples);
    end = std::clamp<qint64>(end, start, plan.samples);
    return end > start;
}

// A burst may go on past the recording's ends when an end falls within the time its envelope
// takes to rise in its band, or within the longest gap of its own keying (a row of on-off keyed
// data cut in a gap starts or ends a few elements inside the file), never more than the hold.
bool BurstMeasurer::cutByTheEnds(qint64 start, qint64 end, double bandWidth, double elementSamples) const
{
    constexpr double elementsInAGap = 8;
    const double rise = 2.0 / std::max(bandWidth, 1e-9);
    const double gap = std::isfinite(elementSamples) ? elementsInAGap * elementSamples : 0.0;
    const double hold = settings.holdS * double(plan.recording.sampleRate);
    const qint64 slack = qint64(std::ceil(std::min(hold, std::max(rise, gap))));
    return start <= slack || end >= plan.samples - slack;
}

bool BurstMeasurer::measure(const BurstRegion &region, Burst &burst)
{
    const double rate = double(plan.recording.sampleRate);
    // White noise of variance σ² per sample gives a bin a mean power |X|² of σ² Σ w²: σ² is the
    // noise's power per unit of band (cycles per sample), taken as flat across the burst's band.
    const int size = frameSizeOf(region);
    if (size != energySize) {
        energySize = size;
        windowEnergy = size == plan.frameSize ? plan.windowEnergy : hannEnergy(size);
    }
    noiseDensity = region.noisePerCell() / windowEnergy;

    qint64 start = 0, end = 0;
    if (!refineEdges(region, start, end))
        return false;
    if (double(end - start) < settings.minDurationS * rate)
        return false;

    // The spectrum of the run the edges came from serves when the burst fills most of it (the
    // margins add a little noise); a short burst in a long margin gets a transform of its own.
    qint64 first = transformed.first, count = transformed.count;
    if (!(end - start <= longestRun && transformed.first <= start && end <= transformed.first + transformed.count
          && 2 * (end - start) >= transformed.count)) {
        first = start;
        count = std::min(end - start, longestRun);
        transformRun(first, count);
    }
    // A band signal's samples within the burst: the first and their count.
    auto own = [&](const BandSignal &band) {
        const qint64 from = std::clamp<qint64>(qint64(std::ceil(double(start - first) / band.step)), 0, qint64(band.samples.size()));
        const qint64 to = std::clamp<qint64>(qint64(std::floor(double(std::min(end, first + count) - first) / band.step)), from, qint64(band.samples.size()));
        return std::make_pair(band.samples.data() + from, to - from);
    };
    const qint64 n = size;
    const double low = std::max(-0.5, double(region.lowBin - n / 2 - 1) / double(n));
    const double high = std::min(0.5, double(region.highBin - n / 2 + 1) / double(n));

    const double noisePerBin = double(count) * noiseDensity;
    const OccupiedBand core = occupiedBand(spectrum, low, high, noisePerBin, coreShare);
    if (!core.found)
        return false;
    // The 99 % band is sought near the core: over a region's band many times wider than a narrow
    // burst, the noise's own excess adds up to more than the burst's last percent.
    const double reach = skirtReach * core.width() + 2.0 / double(spectrum.size());
    const OccupiedBand occupied =
        occupiedBand(spectrum, std::max(low, core.low - reach), std::min(high, core.high + reach), noisePerBin, 0.99, false);
    if (!occupied.found)
        return false;
    const double bandLow = occupied.low;
    const double bandHigh = occupied.high;
    double centre = core.centre;

    // The levels in the occupied band, at least a frame bin wide.
    const double minimumWidth = 1.0 / double(n);
    const double middle = 0.5 * (bandLow + bandHigh);
    const double width = std::max(bandHigh - bandLow, minimumWidth);
    const BandSignal &band = narrowBand;
    spectrum.band(middle - 0.5 * width, middle + 0.5 * width, 2.0, narrowBand);
    const double bandNoise = noiseDensity * band.width * skirtNoise;
    const auto [levels, levelCount] = own(band);
    double power = 0, peak = 0;
    for (qint64 m = 0; m < levelCount; ++m) {
        const Complex32f &z = levels[m];
        const double p = double(z.re) * z.re + double(z.im) * z.im;
        power += p;
        peak = std::max(peak, p);
    }
    power /= double(std::max<qint64>(1, levelCount));
    const double fullScale = fullScaleOf(plan.recording.resolution);
    const double occupiedNoise = noiseDensity * width;

    // The class and timing in the band of most of the power, where the burst stands highest above
    // the noise, wide enough for a few dozen samples.
    const double pad = 0.25 * core.width() + 2.0 / double(spectrum.size());
    const double classWidth = std::max(core.width() + 2 * pad, 32.0 / double(count));
    const BandSignal &keyed = wideBand;
    spectrum.band(core.centre - 0.5 * classWidth, core.centre + 0.5 * classWidth, classOversampling, wideBand);
    const auto [keyedSamples, keyedCount] = own(keyed);
    ModulationEstimate modulation = estimateModulation(keyedSamples, keyedCount, noiseDensity * keyed.width * skirtNoise,
                                                       1.0 / (keyed.width * keyed.step), modulationWork);
    // On-off keying whose carrier's line holds most of its power has a core of that line alone:
    // a carrier there, its keying showing only with the sidebands of the occupied band.
    double classStep = keyed.step;
    if (modulation.modulation == Modulation::Cw && width > classWidth) {
        const BandSignal whole = spectrum.band(middle - 0.5 * width, middle + 0.5 * width, classOversampling);
        const auto [wholeSamples, wholeCount] = own(whole);
        const ModulationEstimate keying = estimateModulation(wholeSamples, wholeCount, noiseDensity * whole.width * skirtNoise,
                                                             1.0 / (whole.width * whole.step), modulationWork);
        if (keying.modulation == Modulation::Ook) {
            modulation = keying;
            classStep = whole.step;
        }
    }
    if (modulation.modulation == Modulation::Fsk && std::isfinite(modulation.centre))
        centre = keyed.centre + modulation.centre / keyed.step;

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
    burst.elementUs = modulation.element * classStep / rate * 1e6;
    burst.symbolRate = rate / (modulation.symbol * classStep);
    burst.cut = cutByTheEnds(start, end, width, modulation.element * classStep);
    return true;
}
