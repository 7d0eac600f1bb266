#include "blockdensities.h"

#include "planedensity.h"

namespace {

bool asksForTrace(const DensityRequest &request)
{
    return !request.tracePicture.isEmpty() && request.detectorMode != DetectorMode::Correlation;
}

}  // namespace

void BlockDensities::compute(const SampleBlock &block, const DensityRequest &request, const std::function<bool()> &stop)
{
    forget();
    request_ = request;
    if (block.isEmpty())
        return;
    if (asksForTrace(request)) {
        // The values are only the way to the counts: they live as long as this computation, so a
        // large block costs their memory only while the worker runs.
        QVector<float> values;
        computeDetectorTrace(block, request.detectorMode, values);
        if (stop())
            return;
        traceDensityCounts(values, request.tracePicture.width(), request.tracePicture.height(), traceCounts_);
        traceValueCount_ = values.size();
        traceReady_ = true;
    }
    if (stop())
        return;
    if (!request.planePicture.isEmpty()) {
        planeDensityCounts(block, request.planePicture.width(), request.planePicture.height(), planeCounts_);
        planeReady_ = true;
    }
}

bool BlockDensities::takeTrace(DetectorMode mode, const QSize &size, QVector<int> &counts, int &valueCount)
{
    if (!traceReady_ || mode != request_.detectorMode || size != request_.tracePicture)
        return false;
    traceReady_ = false;
    counts.swap(traceCounts_);
    valueCount = traceValueCount_;
    return true;
}

bool BlockDensities::takePlane(const QSize &size, QVector<int> &counts)
{
    if (!planeReady_ || size != request_.planePicture)
        return false;
    planeReady_ = false;
    counts.swap(planeCounts_);
    return true;
}

void BlockDensities::forget()
{
    traceReady_ = false;
    planeReady_ = false;
    traceValueCount_ = 0;
}
