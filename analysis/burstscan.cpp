#include "burstscan.h"

#include "bandlevel.h"
#include "binfloors.h"
#include "framelevels.h"
#include "framesource.h"
#include "levelquantiles.h"
#include "blockfile.h"
#include "regiontracker.h"
#include "regularfile.h"
#include "vectorops.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

constexpr double floorFraction = 0.1;        // the floor's quantile: bursts may fill most of a bin's window
constexpr double floorHalfWindowS = 0.25;    // longer than the longest burst a floor must see past
constexpr int floorFramesWanted = 256;       // frames counted per window; more only cost time
constexpr int maxFloorHalfWindow = 1 << 14;
constexpr long maxWindowBytes = 4L << 20;    // one side of the window's levels, per piece
constexpr int floorUpdateFrames = 256;       // a floor moves slowly; its thresholds follow every so many frames
constexpr int neighbourRefresh = 8;          // updates between comparisons of each bin with its neighbours
constexpr int probeCount = 16;
constexpr int probeFrames = 4;
constexpr int noiseLevel = 72;               // where the probe puts the quarter quantile of the powers
constexpr int relativeLevel = 128;
constexpr qint64 bandSmoothing = 16;         // frames either side whose band levels' median a frame's may not exceed           // where a frame's band level sits in the levels the floors count

bool openRecording(const Recording &recording, QFile &file, QString *reason)
{
    if (!isRegularFile(recording.path, reason))
        return false;
    file.setFileName(recording.path);
    // Unbuffered: the slices are large, a second copy through the file's buffer would only cost.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool BurstScanPlan::convincing(const BurstRegion &region) const
{
    // Noise crosses the threshold often enough to join a few cells, hardly ever 3 dB more twice
    // (hysteresis, as edges are traced); and one frame's noise outlier lifts two averaged
    // frames, never three.
    return region.frames() >= minFrames && region.strongCells >= 2 && region.activeFrames >= 3;
}

BurstScanPlan BurstScanPlan::make(const Recording &recording, qint64 samples, const BurstSettings &settings)
{
    BurstScanPlan plan;
    plan.recording = recording;
    plan.samples = samples;
    plan.frameSize = burstFrameSize(settings, recording.sampleRate);
    plan.frames = (samples + plan.frameSize - 1) / plan.frameSize;
    const double frameS = double(plan.frameSize) / double(std::max<qint64>(recording.sampleRate, 1));
    // Half a second of frames, unless the window's bytes would pass a few megabytes (rates of tens
    // of MS/s): then a shorter window, so that memory stays bounded at any rate.
    const long mostFrames = std::min<long>(maxFloorHalfWindow, maxWindowBytes / plan.frameSize);
    plan.floorHalfWindow = int(std::clamp(std::lround(floorHalfWindowS / frameS), 8L, mostFrames));
    plan.floorStride = std::max(1, (2 * plan.floorHalfWindow + 1) / floorFramesWanted);
    plan.holdFrames = int(std::max(0L, std::lround(settings.holdS / frameS)));
    plan.thresholdDb = settings.thresholdDb;
    // A burst of the minimum length may fill one frame fewer than its length, or two partly.
    plan.minFrames = std::max<qint64>(1, qint64(std::ceil(settings.minDurationS / frameS)) - 1);
    // The window's energy without the transform: making one would plan it for nothing here.
    std::vector<float> window(static_cast<size_t>(plan.frameSize));
    vec::windowCoefficients(WindowKind::Hann, window.data(), plan.frameSize);
    for (float w : window)
        plan.windowEnergy += double(w) * double(w);
    return plan;
}

bool BurstScanPlan::probe(QString *reason)
{
    QFile file;
    if (!openRecording(recording, file, reason))
        return false;
    FrameLevels levels(frameSize);
    std::vector<int> raw;
    std::vector<float> powers(static_cast<size_t>(frameSize));
    SampleBlock run(frameSize * probeFrames);
    const qint64 probes = std::min<qint64>(probeCount, std::max<qint64>(1, frames / probeFrames));
    std::vector<float> meansRe, meansIm;
    for (qint64 p = 0; p < probes; ++p) {
        const qint64 frame = frames * p / probes;
        readSampleRun(file, recording, frame * frameSize, run.size(), run.data());
        double re = 0, im = 0;
        for (const Complex32f &z : run) {
            re += z.re;
            im += z.im;
        }
        meansRe.push_back(float(re / run.size()));
        meansIm.push_back(float(im / run.size()));
        for (int f = 0; f < probeFrames; ++f) {
            levels.powers(run.constData() + f * frameSize, powers.data());
            for (float power : powers)
                raw.push_back(FrameLevels::rawLevel(power));
        }
    }
    auto quarter = raw.begin() + qint64(raw.size() / 4);
    std::nth_element(raw.begin(), quarter, raw.end());
    rawBase = *quarter - noiseLevel;
    auto median = [](std::vector<float> &v) {
        std::nth_element(v.begin(), v.begin() + qint64(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    offset = Complex32f{median(meansRe), median(meansIm)};
    return true;
}

BurstPieceResult scanBurstPiece(const BurstScanPlan &plan, qint64 firstFrame, qint64 endFrame,
                                std::atomic<qint64> &framesDone, const std::atomic<bool> &stop)
{
    BurstPieceResult result;
    QFile file;
    if (!openRecording(plan.recording, file, &result.reason)) {
        result.read = false;
        return result;
    }
    const int bins = plan.frameSize;
    const qint64 window = plan.floorHalfWindow;
    // The ring holds the floor's window and the band levels' smoothing beyond it.
    const qint64 ringFrames = 2 * window + 2 * bandSmoothing + 2;
    std::vector<quint8> ring(static_cast<size_t>(ringFrames * bins));
    std::vector<int> frameBand(static_cast<size_t>(ringFrames));        // each frame's own band level
    std::vector<qint64> bandFrame(static_cast<size_t>(ringFrames), -1);  // the frame whose band is kept
    std::vector<int> bandRing(static_cast<size_t>(ringFrames));
    auto ringFrame = [&](qint64 frame) { return ring.data() + (frame % ringFrames) * bins; };
    auto counted = [&](qint64 frame) { return frame % plan.floorStride == 0; };
    // Levels relative to a band level, as the floors count them and the thresholds are set.
    std::vector<quint8> relative(static_cast<size_t>(bins));
    auto relativeTo = [&relative, bins](const quint8 *__restrict cells, int band) {
        quint8 *__restrict out = relative.data();
        const int shift = relativeLevel - band;
        const int n = bins;
        // Byte arithmetic that saturates at 0 and 254, in forms the vectoriser makes single
        // instructions of.
        if (shift >= 0) {
            const quint8 up = quint8(std::min(shift, 254));
            const quint8 most = quint8(254 - up);
            for (int b = 0; b < n; ++b)
                out[b] = quint8((cells[b] < most ? cells[b] : most) + up);
        } else {
            const quint8 down = quint8(std::min(-shift, 255));
            for (int b = 0; b < n; ++b) {
                const quint8 v = cells[b] > down ? quint8(cells[b] - down) : quint8(0);
                out[b] = v > 254 ? quint8(254) : v;
            }
        }
        return relative.data();
    };
    // A frame's band level: its own where that lies below the mean of the frames' around it (a
    // strong pulse that leaves the converter less room for the noise), else that mean (a pulse
    // whose own spread lifts the whole band does not lower its own cells by more than its share
    // of the mean).
    auto bandOf = [&](qint64 frame) {
        const size_t slot = size_t(frame % ringFrames);
        if (bandFrame[slot] != frame) {
            const qint64 from = std::max<qint64>(0, frame - bandSmoothing);
            const qint64 to = std::min(plan.frames - 1, frame + bandSmoothing);
            int sum = 0;
            for (qint64 f = from, at = from % ringFrames; f <= to; ++f, at = at + 1 == ringFrames ? 0 : at + 1)
                sum += frameBand[size_t(at)];
            const int mean = int(std::lround(double(sum) / double(to - from + 1)));
            bandRing[slot] = std::min(frameBand[slot], mean);
            bandFrame[slot] = frame;
        }
        return bandRing[slot];
    };

    FrameSource source(file, plan.recording, plan.samples, plan.frameSize);
    FrameLevels levels(plan.frameSize);
    levels.setBase(plan.rawBase);
    LevelQuantiles quantiles(bins, floorFraction);
    BinFloors floors(bins, plan.rawBase - relativeLevel, floorFraction, plan.thresholdDb);
    RegionTracker tracker(bins, plan.holdFrames, plan.gapBins, plan.splitBands);
    RegionTracker carriers(bins, plan.holdFrames, plan.gapBins);
    std::vector<BurstRegion> closed;

    auto keep = [&](BurstRegion region, bool carrier) {
        region.carrier = carrier;
        region.atPieceStart = region.firstFrame <= firstFrame + plan.holdFrames;
        region.atPieceEnd = region.lastFrame + plan.holdFrames >= endFrame - 1;
        if (plan.convincing(region) || region.atPieceStart || region.atPieceEnd)
            result.regions.push_back(region);
    };
    auto closeBefore = [&](qint64 frame, bool all) {
        for (RegionTracker *t : {&tracker, &carriers}) {
            closed.clear();
            if (all)
                t->closeAll(closed);
            else
                t->closeBefore(frame, closed);
            for (const BurstRegion &region : closed)
                keep(region, t == &carriers);
        }
    };

    // The floors are updated at frames that are multiples of the update period, whatever the
    // piece: it starts where the last full update before its first frame was, so that every
    // frame is judged against the floors one pass would have given it.
    const qint64 period = floorUpdateFrames * neighbourRefresh;
    const qint64 begin = firstFrame - firstFrame % period;
    qint64 added = std::max<qint64>(0, begin - window);  // next frame into the window
    qint64 removed = added;                              // next frame out of it
    qint64 read = std::max<qint64>(0, added - bandSmoothing);  // next frame to read
    if (read > 0)
        levels.prime(source, read - 1);
    int nearBand = 128;   // the last frame's band level, where the next one is looked for first
    int scaledBand = -1;  // the band level noiseScale is for: it changes seldom, its power costs
    float noiseScale = 1.0f;
    for (qint64 frame = begin; frame < endFrame; ++frame) {
        const qint64 hi = std::min(plan.frames - 1, frame + window);
        const qint64 lo = std::max<qint64>(0, frame - window);
        for (; read <= std::min(plan.frames - 1, hi + bandSmoothing); ++read) {
            quint8 *cells = ringFrame(read);
            levels.levels(source, read, cells);
            nearBand = frameBand[size_t(read % ringFrames)] = bandLevel(cells, bins, nearBand);
        }
        for (; added <= hi; ++added) {
            if (counted(added))
                quantiles.add(relativeTo(ringFrame(added), bandOf(added)));
        }
        for (; removed < lo; ++removed) {
            if (counted(removed))
                quantiles.removeOldest();
        }
        if (frame % floorUpdateFrames == 0) {
            quantiles.update();
            floors.update(quantiles, frame % period == 0);
        }
        if (frame < firstFrame)
            continue;
        const int band = bandOf(frame);
        if (band != scaledBand) {
            scaledBand = band;
            noiseScale = float(FrameLevels::powerOfRawLevel(band + 1024.0) / FrameLevels::powerOfRawLevel(1024.0));
        }
        const quint8 *cells = relativeTo(ringFrame(frame), band);
        tracker.addFrame(frame, cells, floors.threshold(), floors.strong(), floors.noise(), noiseScale, floors.carrier());
        if (floors.hasCarrier())
            carriers.addFrame(frame, cells, floors.carrierThreshold(), floors.carrierStrong(), floors.noise(), noiseScale);
        closeBefore(frame + 1, false);
        if ((frame - firstFrame) % 256 == 255) {
            framesDone.fetch_add(256, std::memory_order_relaxed);
            if (stop.load(std::memory_order_relaxed))
                return result;
        }
    }
    framesDone.fetch_add((endFrame - firstFrame) % 256, std::memory_order_relaxed);
    closeBefore(endFrame, true);
    std::sort(result.regions.begin(), result.regions.end(),
              [](const BurstRegion &a, const BurstRegion &b) { return a.firstFrame < b.firstFrame; });
    return result;
}

namespace {

bool bandsTouch(const BurstRegion &a, const BurstRegion &b, int gapBins)
{
    return a.lowBin <= b.highBin + gapBins + 1 && b.lowBin <= a.highBin + gapBins + 1;
}

void absorb(BurstRegion &into, const BurstRegion &other)
{
    into.cover(other);
    into.activeFrames += other.activeFrames;
}

} // namespace

std::vector<BurstRegion> stitchPieces(const BurstScanPlan &plan, std::vector<std::vector<BurstRegion>> pieces)
{
    std::vector<BurstRegion> joined;
    for (std::vector<BurstRegion> &piece : pieces) {
        // Regions open at the end of what is joined so far and those open at this piece's start
        // form groups of regions that continue one another; each group becomes one region.
        std::vector<size_t> before;
        std::vector<size_t> after;
        for (size_t i = 0; i < joined.size(); ++i) {
            if (joined[i].atPieceEnd)
                before.push_back(i);
        }
        for (size_t i = 0; i < piece.size(); ++i) {
            if (piece[i].atPieceStart)
                after.push_back(i);
        }
        std::vector<size_t> group(before.size() + after.size());
        for (size_t i = 0; i < group.size(); ++i)
            group[i] = i;
        auto root = [&](size_t i) {
            while (group[i] != i)
                i = group[i] = group[group[i]];
            return i;
        };
        for (size_t b = 0; b < before.size(); ++b) {
            const BurstRegion &earlier = joined[before[b]];
            for (size_t a = 0; a < after.size(); ++a) {
                const BurstRegion &later = piece[after[a]];
                if (later.carrier == earlier.carrier && later.firstFrame - earlier.lastFrame <= plan.holdFrames
                    && bandsTouch(earlier, later, plan.gapBins))
                    group[root(before.size() + a)] = root(b);
            }
        }
        // Every group with a region of this piece is gathered into its first one.
        std::vector<bool> gone(joined.size(), false);
        std::vector<bool> goneAfter(piece.size(), false);
        std::vector<long> keeper(group.size(), -1);
        for (size_t a = 0; a < after.size(); ++a) {
            const size_t r = root(before.size() + a);
            if (keeper[r] < 0) {
                keeper[r] = long(after[a]);
                continue;
            }
            absorb(piece[size_t(keeper[r])], piece[after[a]]);
            piece[size_t(keeper[r])].atPieceEnd |= piece[after[a]].atPieceEnd;
            goneAfter[after[a]] = true;
        }
        for (size_t b = 0; b < before.size(); ++b) {
            const long k = keeper[root(b)];
            if (k < 0)
                continue;
            absorb(piece[size_t(k)], joined[before[b]]);
            gone[before[b]] = true;
        }
        std::vector<BurstRegion> next;
        for (size_t i = 0; i < joined.size(); ++i) {
            if (gone[i])
                continue;
            next.push_back(joined[i]);
            next.back().atPieceEnd = false;  // nothing after this piece can reach it any more
        }
        for (size_t i = 0; i < piece.size(); ++i) {
            if (!goneAfter[i])
                next.push_back(piece[i]);
        }
        joined.swap(next);
    }
    std::vector<BurstRegion> kept;
    for (const BurstRegion &region : joined) {
        if (plan.convincing(region))
            kept.push_back(region);
    }
    std::sort(kept.begin(), kept.end(), [](const BurstRegion &a, const BurstRegion &b) { return a.firstFrame < b.firstFrame; });
    return kept;
}
