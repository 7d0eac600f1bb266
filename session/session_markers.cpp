/*
 * Loads file markers for display and removes them from their file, which is either a plain marker
 * file beside the recording or the annotations in a SigMF recording's metadata. markerFilePath
 * picks the file, and reading and deleting branch on recording_.metadataPath the same way.
 * fileMarkers_ and fileMarkerIndex_ are rebuilt together after each change. Block views merge file
 * markers, filtered by colour-group visibility, with the recording search results in
 * recordingResults_.
 */
#include "session.h"

#include "markerdeletion.h"
#include "markerfile.h"
#include "sigmfannotations.h"
#include "sigmfmeta.h"
#include "regularfile.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <algorithm>

#include <algorithm>

QString Session::markerFilePath() const
{
    // A recording with SigMF metadata keeps its markers in that metadata file itself.
    if (!recording_.metadataPath.isEmpty())
        return recording_.metadataPath;
    return markerFilePathFor(recording_.path);
}

namespace {

// The annotations of a SigMF recording as marker groups, those the recording's samples reach;
// false when the metadata cannot be read, and _reason says why.
bool readAnnotationMarkers(const QString &_metaPath, qint64 _sampleCount, MarkerFileContent &_content,
                           QString *_reason)
{
    if (!isRegularFile(_metaPath, _reason))
        return false;
    QFile file(_metaPath);
    // The size is checked before the file is opened, and the read is also capped at
    // maxSigmfMetaBytes.
    if (file.size() > maxSigmfMetaBytes) {
        *_reason = QStringLiteral("the file is larger than %1 bytes").arg(maxSigmfMetaBytes);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *_reason = file.errorString();
        return false;
    }
    SigmfMeta meta;
    if (!parseSigmfMeta(file.read(maxSigmfMetaBytes), meta, _reason))
        return false;
    dropAnnotationsPastEnd(meta.annotations, _sampleCount);
    _content = annotationMarkers(meta.annotations);
    return true;
}

} // namespace

void Session::resetFileMarkers()
{
    // The visible flag goes off too, so nothing from the file is shown until the next read.
    markersVisible_ = false;
    fileMarkers_.clear();
    fileMarkerIndex_ = MarkerIndex();
    markerLabels_.clear();
    markerColorVisible_.clear();
}

Session::MarkerLoad Session::setFileMarkersVisible(bool _visible, QString *_reason)
{
    markersVisible_ = _visible;
    if (!markersVisible_) {
        // The groups stay until the next read; only the display goes.
        emit blockMarkersChanged(blockFoundMarkers());
        return MarkerLoad::Hidden;
    }

    // Showing always rereads the file. The old list goes first, so a missing or unreadable file
    // leaves no stale markers behind.
    fileMarkers_.clear();
    fileMarkerIndex_ = MarkerIndex();
    const QString path = markerFilePath();
    // A missing file is not an error: only the found markers are shown.
    if (!QFile::exists(path)) {
        emit blockMarkersChanged(blockFoundMarkers());
        return MarkerLoad::NoFile;
    }
    MarkerFileContent content;
    QString reason;
    const bool read = recording_.metadataPath.isEmpty() ? readMarkerFile(path, content, &reason)
                                                        : readAnnotationMarkers(path, recording_.sampleCount, content, &reason);
    if (!read) {
        // An unreadable file emits no signal, and the reason is passed on only when _reason is
        // given.
        if (_reason)
            *_reason = reason;
        return MarkerLoad::Unreadable;
    }
    fileMarkers_ = content.markers;
    fileMarkerIndex_ = MarkerIndex(fileMarkers_);
    markerLabels_ = content.labels;
    markerColorVisible_ = content.colorVisible;
    emit markerGroupsChanged();
    refreshMarkers();
    return MarkerLoad::Read;
}

void Session::setMarkerGroupVisible(uint _color, bool _visible)
{
    // An unknown colour is ignored, but the markers are still refreshed.
    auto group = markerColorVisible_.find(_color);
    if (group != markerColorVisible_.end())
        group.value() = _visible;
    refreshMarkers();
}

MarkerList Session::blockFileMarkers() const
{
    return fileMarkerIndex_.inBlock(fileMarkers_, firstSample_, block_.size(), markerColorVisible_);
}

MarkerList Session::blockFoundMarkers() const
{
    const qint64 blockEnd = firstSample_ + block_.size();
    MarkerList inBlock;
    // lower_bound requires recordingResults_ to be sorted ascending. With firstSample_ 1000 and a
    // block of 500, results 900, 1200 and 1600 give one marker at 200.
    auto it = std::lower_bound(recordingResults_.cbegin(), recordingResults_.cend(), firstSample_);
    for (; it != recordingResults_.cend() && *it < blockEnd; ++it) {
        MarkerRecord record;
        // The offset is below block_.size(), which is why the narrowing to qint32 is done here.
        record.position = static_cast<qint32>(*it - firstSample_);
        inBlock.append(record);
    }
    return inBlock;
}

MarkerList Session::blockMarkers() const
{
    MarkerList shown = markersVisible_ ? blockFileMarkers() : MarkerList();
    shown += blockFoundMarkers();
    return shown;
}

void Session::refreshMarkers()
{
    // With nothing to show, no signal is emitted.
    if (!markersVisible_ && recordingResults_.isEmpty())
        return;
    emit blockMarkersChanged(blockMarkers());
}

QVector<qint64> Session::shownMarkerPositions() const
{
    QVector<qint64> positions;
    if (markersVisible_) {
        // These positions are absolute samples, unlike those from blockMarkers, which are relative
        // to the block.
        for (const MarkerRecord &record : fileMarkers_)
            if (markerColorVisible_.value(record.color, false))
                positions.append(record.position);
    }
    positions += recordingResults_;
    return positions;
}

bool Session::removeMarkers(QVector<quint64> &_positions, QString *_reason)
{
    QSet<qint64> absolute;
    // _positions arrive relative to the block and are rewritten in place as absolute samples, so
    // the caller sees them changed. With firstSample_ 5000, a position of 12 becomes 5012.
    for (quint64 &position : _positions) {
        position += static_cast<quint64>(firstSample_);
        absolute.insert(static_cast<qint64>(position));
    }
    const auto isRemoved = [&absolute](const MarkerRecord &record) { return absolute.contains(record.position); };
    const auto dropFromList = [&]() {
        // One pass, keeping the order: removing records one by one would move the tail each time.
        fileMarkers_.erase(std::remove_if(fileMarkers_.begin(), fileMarkers_.end(), isRemoved), fileMarkers_.end());
        fileMarkerIndex_ = MarkerIndex(fileMarkers_);
    };
    // The display shows what the file holds: when the file cannot be changed, the markers stay
    // and come back in the views that dropped them.
    const auto keepAndSay = [&](const QString &reason) {
        if (_reason)
            *_reason = reason;
        refreshMarkers();
        return false;
    };

    // Markers that never came from the file (a preamble search) leave no file behind.
    const QString path = markerFilePath();
    QFile file(path);
    if (!file.exists()) {
        dropFromList();
        return true;
    }
    QString reason;
    if (!isRegularFile(path, &reason)) {
        qDebug().noquote() << QStringLiteral("Error open file %1").arg(path);
        return keepAndSay(reason);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("Error open file %1").arg(path);
        return keepAndSay(file.errorString());
    }
    const QByteArray content = file.readAll();
    file.close();
    // The old list is kept so that a failed file change can put it back.
    const MarkerList before = fileMarkers_;
    dropFromList();
    if (content.isEmpty())
        return true;

    QByteArray remaining;
    if (recording_.metadataPath.isEmpty()) {
        remaining = deleteMarkerLines(content, absolute);
    } else if (!deleteSigmfAnnotations(content, absolute, remaining, &reason)) {
        qDebug().noquote() << QStringLiteral("Error read file %1: %2").arg(path, reason);
        fileMarkers_ = before;
        fileMarkerIndex_ = MarkerIndex(fileMarkers_);
        return keepAndSay(reason);
    }
    // The file is rewritten only when the deletion actually changed its content.
    if (remaining != content && !replaceFileContent(path, remaining, &reason)) {
        qDebug().noquote() << QStringLiteral("Error write file %1: %2").arg(path, reason);
        // The file is whole as it was: so is the list.
        fileMarkers_ = before;
        fileMarkerIndex_ = MarkerIndex(fileMarkers_);
        return keepAndSay(reason);
    }
    refreshMarkers();
    return true;
}
