#include "burstdetector.h"

#include "bandsplitting.h"
#include "burstjoining.h"
#include "burstmeasure.h"
#include "burstpruning.h"
#include "burstremainders.h"
#include "burstscan.h"
#include "finepass.h"
#include "workerthreads.h"
#include "blockfile.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>

namespace {

constexpr qint64 progressScale = 1000;
constexpr qint64 scanShare = 900;   // of the progress: the coarse pass, when it is the only one; the rest measures
// A burst this near the converter's full scale clips it: the fine pass, sensitive enough to find
// the receiver's products of it, is not heeded while it lasts.
constexpr double clippingDbfs = -3.0;
constexpr double prunedBelow = 2.0;  // dB under the threshold: the SNR the pruning drops

// Runs work(worker) on `workers` threads and waits, reporting how far done() says the work has
// come (0 .. 1) every few milliseconds on this thread; stop is set when the job is cancelled.
template <typename Work, typename Done>
bool runOnThreads(int workers, Work work, Done done, qint64 from, qint64 to, JobProgress *progress,
                  std::atomic<bool> &stop)
{
    runParts(workers, work, [&]() {
        if (progress && !progress->advance(from + qint64(double(to - from) * done()), progressScale))
            stop.store(true);
    });
    return !stop.load();
}

int workerCount(qint64 frames, const BurstScanPlan &plan)
{
    const int cores = std::min(8, coreCount());
    // A piece much shorter than its floor window would read mostly context.
    const qint64 pieceAtLeast = 8 * qint64(plan.floorHalfWindow);
    return int(std::clamp<qint64>(frames / std::max<qint64>(1, pieceAtLeast), 1, cores));
}

BurstScanResult cancelled()
{
    BurstScanResult result;
    result.status = BurstScanResult::Cancelled;
    return result;
}

enum class Status { Done, Cancelled, Failed };

// One pass of the detector over the whole recording, one piece of whole frames per worker, its
// progress reported from `from` to `to`.
Status scanRegions(const BurstScanPlan &plan, qint64 from, qint64 to, JobProgress *progress,
                       std::atomic<bool> &stop, std::vector<BurstRegion> &regions, QString *reason)
{
    const int pieces = workerCount(plan.frames, plan);
    std::vector<BurstPieceResult> scanned(static_cast<size_t>(pieces));
    std::atomic<qint64> framesDone{0};
    auto scanPiece = [&](int p) {
        scanned[size_t(p)] = scanBurstPiece(plan, plan.frames * p / pieces, plan.frames * (p + 1) / pieces, framesDone, stop);
    };
    auto scanDone = [&] { return double(framesDone.load()) / double(plan.frames); };
    if (!runOnThreads(pieces, scanPiece, scanDone, from, to, progress, stop))
        return Status::Cancelled;
    std::vector<std::vector<BurstRegion>> regionsOfPieces;
    for (BurstPieceResult &piece : scanned) {
        if (!piece.read) {
            *reason = piece.reason;
            return Status::Failed;
        }
        regionsOfPieces.push_back(std::move(piece.regions));
    }
    regions = stitchPieces(plan, std::move(regionsOfPieces));
    return Status::Done;
}

// Measures the regions on the workers, taken in turn; the bursts found are kept with their
// region and its index among the regions.
Status measureRegions(const BurstScanPlan &plan, const BurstSettings &settings, const std::vector<BurstRegion> &regions,
                      qint64 from, qint64 to, JobProgress *progress, std::atomic<bool> &stop,
                      std::vector<FoundBurst> &found, QString *reason)
{
    std::vector<Burst> bursts(regions.size());
    std::vector<char> kept(regions.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<size_t> measured{0};
    const int workers = workerCount(plan.frames, plan);
    std::vector<QString> openFailures(static_cast<size_t>(workers));
    auto measure = [&](int w) {
        BurstMeasurer measurer(plan, settings);
        if (!measurer.open(&openFailures[size_t(w)]))
            return;
        for (size_t i = next++; i < regions.size() && !stop.load(); i = next++) {
            kept[i] = measurer.measure(regions[i], bursts[i]);
            ++measured;
        }
    };
    auto measureDone = [&] { return regions.empty() ? 1.0 : double(measured.load()) / double(regions.size()); };
    const int measurers = int(std::clamp<size_t>(regions.size(), 1, size_t(workers)));
    if (!runOnThreads(measurers, measure, measureDone, from, to, progress, stop))
        return Status::Cancelled;
    for (const QString &failure : openFailures) {
        if (!failure.isEmpty()) {
            *reason = failure;
            return Status::Failed;
        }
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        if (kept[i])
            found.push_back(FoundBurst{regions[i], bursts[i], qint64(i)});
    }
    return Status::Done;
}

BurstScanResult failed(const QString &reason)
{
    BurstScanResult result;
    result.status = BurstScanResult::Failed;
    result.reason = reason;
    return result;
}

} // namespace

BurstScanResult findBursts(const Recording &recording, const BurstSettings &settings, JobProgress *progress)
{
    // Made first, so it ends last, after every measurer has given its buffers back: what comes
    // after a scan (demodulation, the window) does not carry them.
    struct ReleaseBuffersAtEnd
    {
        ~ReleaseBuffersAtEnd() { releaseMeasurementBuffers(); }
    } releaseAtEnd;
    const QFileInfo info(recording.path);
    if (!info.isFile())
        return failed(info.exists() ? QStringLiteral("not a regular file") : QStringLiteral("no such file"));
    if (recording.sampleRate <= 0)
        return failed(QStringLiteral("the sample rate is not known"));
    BurstScanResult result;
    result.samples = recording.samplesIn(info.size());
    BurstScanPlan plan = BurstScanPlan::make(recording, result.samples, settings);
    if (plan.frames == 0)
        return result;
    QString reason;
    if (!plan.probe(&reason))
        return failed(reason);

    std::atomic<bool> stop{false};
    const BurstSettings fine = fineSettings(settings, plan.frameSize);
    const bool finePass = fine.frameSize > 0;
    // Progress: the coarse pass and its measurements, then the fine pass and the measurements of
    // what it adds.
    const qint64 coarseScanned = finePass ? 400 : scanShare;
    const qint64 coarseMeasured = finePass ? 500 : progressScale;
    const qint64 fineScanned = 900;
    std::vector<BurstRegion> regions;
    Status status = scanRegions(plan, 0, coarseScanned, progress, stop, regions, &reason);
    std::vector<FoundBurst> found;
    if (status == Status::Done)
        status = measureRegions(plan, settings, regions, coarseScanned, coarseMeasured, progress, stop, found, &reason);
    size_t wholeFrom = 0;
    if (status == Status::Done)
        regions = wholeWhereClipping(regions, found, clippingDbfs, &wholeFrom);
    if (status == Status::Done && wholeFrom < regions.size()) {
        const std::vector<BurstRegion> wholes(regions.begin() + qint64(wholeFrom), regions.end());
        std::vector<FoundBurst> measured;
        status = measureRegions(plan, settings, wholes, coarseMeasured, coarseMeasured, progress, stop, measured, &reason);
        for (const FoundBurst &f : measured)
            found.push_back(FoundBurst{f.region, f.burst, f.index + qint64(wholeFrom)});
    }
    if (status == Status::Done && finePass) {
        BurstScanPlan finePlan = BurstScanPlan::make(recording, result.samples, fine);
        finePlan.splitBands = false;  // its merge with the coarse regions parts bursts side by side
        if (!finePlan.probe(&reason))
            return failed(reason);
        std::vector<BurstRegion> fineRegions;
        status = scanRegions(finePlan, coarseMeasured, fineScanned, progress, stop, fineRegions, &reason);
        if (status == Status::Done) {
            std::vector<Span> clipping;
            for (const FoundBurst &f : found) {
                if (f.burst.peakDbfs >= clippingDbfs)
                    clipping.push_back(Span{f.burst.start, f.burst.start + f.burst.samples});
            }
            std::vector<char> covers(regions.size(), 0);
            for (const FoundBurst &f : found)
                covers[size_t(f.index)] = f.burst.snrDb >= settings.thresholdDb - prunedBelow;
            const FineMerge merge = mergeFineRegions(regions, plan.frameSize, std::move(fineRegions), finePlan.frameSize,
                                                     clipping, covers);
            std::vector<FoundBurst> kept;
            for (const FoundBurst &f : found) {
                if (merge.coarseKept[size_t(f.index)])
                    kept.push_back(f);
            }
            std::vector<FoundBurst> added;
            status = measureRegions(plan, settings, merge.fineAdded, fineScanned, progressScale, progress, stop, added, &reason);
            kept.insert(kept.end(), added.begin(), added.end());
            found.swap(kept);
        }
    }
    if (status == Status::Done) {
        const std::vector<RegionBeyond> beyond = regionsBeyondBursts(found, plan.frameSize, qint64(plan.holdFrames) * plan.frameSize,
                                                                        double(recording.sampleRate));
        // Not of a burst that clips the receiver: its region holds the products it makes there.
        std::vector<RegionBeyond> kept;
        for (const RegionBeyond &b : beyond) {
            if (found[b.burst].burst.peakDbfs < clippingDbfs)
                kept.push_back(b);
        }
        std::vector<BurstRegion> regionsBeyond;
        for (const RegionBeyond &b : kept)
            regionsBeyond.push_back(b.region);
        std::vector<FoundBurst> measured;
        status = measureRegions(plan, settings, regionsBeyond, progressScale, progressScale, progress, stop, measured, &reason);
        addBurstsBeyond(found, kept, measured);
    }
    if (status != Status::Done)
        return status == Status::Cancelled ? cancelled() : failed(reason);

    BurstMeasurer measurer(plan, settings);
    if (!measurer.open(&reason))
        return failed(reason);
    pruneBursts(found, settings, plan.frameSize);
    joinSplitBursts(found, double(recording.sampleRate),
                    [&](const BurstRegion &region, Burst &burst) { return measurer.measure(region, burst); });
    removeDuplicates(found);
    for (const FoundBurst &f : found)
        result.bursts.append(f.burst);
    if (progress)
        progress->advance(progressScale, progressScale);
    return result;
}
