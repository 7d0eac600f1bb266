#include "session.h"


#include "blockmemory.h"
#include "frequencyshift.h"
#include "rawsamples.h"
#include "recordingdescription.h"
#include "regularfile.h"

#include <QFileInfo>

Session::Session(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<BlockReadResult>();
}

bool Session::openRecording(const Recording &_recording, QString *_reason)
{
    if (!isReadableRegularFile(_recording.path, _reason))
        return false;
    forgetRecordingSearch();
    forgetBursts();
    recording_ = _recording;
    refreshSampleCount();
    emit recordingChanged();
    return true;
}

bool Session::stepRecording(FolderStep _step, QString *_reason, RecordingDescription *_described)
{
    if (!hasRecording())
        return false;
    const QString neighbour = neighbourFile(recording_.path, _step);
    if (neighbour.isEmpty())
        return false;
    if (!isReadableRegularFile(neighbour, _reason))
        return false;
    const RecordingDescription described = describeRecordingFile(neighbour);
    if (described.status == RecordingDescription::Failed) {
        if (_reason)
            *_reason = described.reason;
        return false;
    }
    if (_described)
        *_described = described;
    forgetRecordingSearch();
    forgetBursts();
    // What the neighbour does not say of itself, the format chosen for the first file of the
    // folder says.
    Recording next = described.recording;
    if (next.resolution == 0) {
        next.resolution = recording_.resolution;
        next.formatSource = recording_.formatSource;
    }
    if (next.sampleRate <= 0) {
        next.sampleRate = recording_.sampleRate;
        next.rateSource = recording_.rateSource;
    }
    recording_ = next;
    refreshSampleCount();
    emit recordingChanged();
    return true;
}

void Session::refreshSampleCount()
{
    recording_.sampleCount = recording_.samplesIn(QFileInfo(recording_.path).size());
}

void Session::updateSampleCount()
{
    // A file that vanished keeps the count it had: the read that follows fails and says so.
    if (!isRegularFile(recording_.path))
        return;
    const qint64 before = recording_.sampleCount;
    refreshSampleCount();
    if (recording_.sampleCount != before)
        emit sampleCountChanged();
}

BlockReadResult Session::readBlock(qint64 _first, qint64 _count)
{
    // A block read now is newer than whatever a worker is still reading, and a small block does
    // not keep a large one's spare storage.
    cancelBlockJobs();
    spareBlock_ = SampleBlock();
    spareFrameData_ = QVector<float>();
    BlockReadResult read = prepareBlockRead(_count);
    if (read.status != BlockReadResult::Read)
        return read;
    read = readBlockFile(recording_.path, recording_.resolution, recording_.span(), _first, _count, inverted_, block_);
    if (read.status != BlockReadResult::Read)
        return read;
    framesCurrent_ = false;
    shiftFrequency(block_.data(), block_.size(), recording_.relativeFrequency(centerFreq_));
    computeFrames(frameSettings_);
    // A small block's products are made in line, so that the views take them as from a worker.
    BlockProducts::Orders orders = products_.order();
    BlockProducts::make(orders, blockFrames(), []() { return false; });
    products_.offer(std::move(orders));
    applyBlock(_first, read.fileSamples);
    return read;
}

BlockReadResult Session::prepareBlockRead(qint64 _count)
{
    // The limits of a read are those of the file as it is now, not as it was opened.
    if (hasRecording())
        updateSampleCount();
    BlockReadResult prepared;
    prepared.reason = blockMemoryRefusal(_count, availableMemoryBytes());
    if (!prepared.reason.isEmpty())
        prepared.status = BlockReadResult::AllocationFailed;
    return prepared;
}

void Session::applyBlock(qint64 _first, qint64 _fileSamples)
{
    firstSample_ = _first;
    fileSamplesAtRead_ = _fileSamples;
    emit blockChanged();
    // Whatever the views did not take no longer matches what they show.
    products_.forget();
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

void Session::slotWindowSize(int _ws)
{
    FrameSettings settings = frameSettings_;
    settings.windowSize = _ws;
    setFrameSettings(settings);
}

void Session::slotWindowKind(int _win)
{
    FrameSettings settings = frameSettings_;
    settings.windowKind = WindowKind(_win);
    setFrameSettings(settings);
}

void Session::slotPowFactor(int _pow)
{
    FrameSettings settings = frameSettings_;
    settings.powFactor = _pow;
    setFrameSettings(settings);
}

void Session::slotLogMode(int _log)
{
    FrameSettings settings = frameSettings_;
    settings.logMode = _log != 0;
    setFrameSettings(settings);
}

void Session::computeFrames(const FrameSettings &_settings)
{
    if (framesCurrent_ && sameFrameSettings(_settings, frameSettings_))
        return;
    frameSettings_ = _settings;
    if (block_.isEmpty())
        return;
    // What was made of the frame data before is not of this frame data.
    products_.forgetFrameProducts();
    ::computeFrameData(block_, frameData_, frameSettings_);
    framesCurrent_ = true;
}
