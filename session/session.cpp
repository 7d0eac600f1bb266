#include "session.h"

#include "blockmemory.h"
#include "frequencyshift.h"
#include "rawsamples.h"

#include <QFileInfo>

namespace {

bool sameFrameSettings(const FrameSettings &a, const FrameSettings &b)
{
    return a.windowSize == b.windowSize && a.windowKind == b.windowKind && a.powFactor == b.powFactor
           && a.logMode == b.logMode;
}

} // namespace

Session::Session(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<BlockReadResult>();
}


void Session::openRecording(const Recording &_recording)
{
    recording_ = _recording;
    refreshSampleCount();
    emit recordingChanged();
}

bool Session::stepRecording(FolderStep _step)
{
    if (!hasRecording())
        return false;
    const QString neighbour = neighbourFile(recording_.path, _step);
    if (neighbour.isEmpty())
        return false;
    // The format chosen for the first file of the folder holds for its neighbours.
    recording_.path = neighbour;
    refreshSampleCount();
    emit recordingChanged();
    return true;
}

void Session::refreshSampleCount()
{
    const qint64 size = QFileInfo(recording_.path).size();
    const qint64 afterOffset = std::max<qint64>(size - recording_.dataOffset, 0);
    const qint64 dataBytes = recording_.dataBytes >= 0 ? std::min(recording_.dataBytes, afterOffset) : afterOffset;
    recording_.sampleCount = wholeSampleCount(dataBytes, recording_.resolution);
}

BlockReadResult Session::readBlock(qint64 _first, qint64 _count)
{
    // A block read now is newer than whatever a worker is still reading, and a small block does
    // not keep a large one's spare storage.
    cancelBlockJobs();
    spareBlock_ = SampleBlock();
    spareFrameData_ = QVector<float>();
    BlockReadResult read;
    const QString refusal = blockMemoryRefusal(_count, availableMemoryBytes());
    if (!refusal.isEmpty()) {
        read.status = BlockReadResult::AllocationFailed;
        read.reason = refusal;
        return read;
    }
    read = readBlockFile(recording_.path, recording_.resolution, _first, _count, inverted_, block_);
    if (read.status != BlockReadResult::Read)
        return read;
    framesCurrent_ = false;
    // The rate is never 0 once a file is open, but a division by it must not depend on that.
    if (centerFreq_ != 0.0 && recording_.sampleRate > 0)
        shiftFrequency(block_.data(), block_.size(), float(centerFreq_) / float(recording_.sampleRate), 0);
    computeFrames(frameSettings_);
    applyBlock(_first, read.fileSamples);
    return read;
}

void Session::applyBlock(qint64 _first, qint64 _fileSamples)
{
    firstSample_ = _first;
    fileSamplesAtRead_ = _fileSamples;
    emit blockChanged();
    // The markers of the previous block go; the file's markers of this one come back.
    emit blockMarkersChanged(MarkerList());
    refreshMarkers();
}

void Session::setFrameSettings(const FrameSettings &_settings)
{
    if (sameFrameSettings(_settings, frameSettings_))
        return;
    frameSettings_ = _settings;
    framesCurrent_ = false;
}

void Session::computeFrames(const FrameSettings &_settings)
{
    if (framesCurrent_ && sameFrameSettings(_settings, frameSettings_))
        return;
    frameSettings_ = _settings;
    if (block_.isEmpty())
        return;
    ::computeFrameData(block_, frameData_, frameSettings_);
    framesCurrent_ = true;
}
