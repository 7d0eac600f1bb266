#include "session.h"

#include "markerdeletion.h"
#include "markerfile.h"
#include "regularfile.h"

#include <QDebug>
#include <QFile>
#include <QSet>
#include <algorithm>

QString Session::markerFilePath() const
{
    return markerFilePathFor(recording_.path);
}

void Session::resetFileMarkers()
{
    markersVisible_ = false;
    fileMarkers_.clear();
    fileMarkerIndex_ = MarkerIndex();
    markerLabels_.clear();
    markerColorVisible_.clear();
}

Session::MarkerLoad Session::setFileMarkersVisible(bool _visible)
{
    markersVisible_ = _visible;
    if (!markersVisible_) {
        // The groups stay until the next read; only the display goes.
        emit blockMarkersChanged(MarkerList());
        return MarkerLoad::Hidden;
    }

    fileMarkers_.clear();
    fileMarkerIndex_ = MarkerIndex();
    const QString path = markerFilePath();
    if (!QFile::exists(path)) {
        emit blockMarkersChanged(MarkerList());
        return MarkerLoad::NoFile;
    }
    MarkerFileContent content;
    if (!readMarkerFile(path, content))
        return MarkerLoad::Unreadable;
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
    auto group = markerColorVisible_.find(_color);
    if (group != markerColorVisible_.end())
        group.value() = _visible;
    refreshMarkers();
}

MarkerList Session::blockFileMarkers() const
{
    return fileMarkerIndex_.inBlock(fileMarkers_, firstSample_, block_.size(), markerColorVisible_);
}

void Session::refreshMarkers()
{
    if (!markersVisible_)
        return;
    emit blockMarkersChanged(blockFileMarkers());
}

bool Session::removeMarkers(QVector<quint64> &_positions, QString *_reason)
{
    QSet<qint64> absolute;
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
    const MarkerList before = fileMarkers_;
    dropFromList();
    if (content.isEmpty())
        return true;

    const QByteArray remaining = deleteMarkerLines(content, absolute);
    if (remaining.size() != content.size() && !replaceFileContent(path, remaining, &reason)) {
        qDebug().noquote() << QStringLiteral("Error write file %1: %2").arg(path, reason);
        // The file is whole as it was: so is the list.
        fileMarkers_ = before;
        fileMarkerIndex_ = MarkerIndex(fileMarkers_);
        return keepAndSay(reason);
    }
    refreshMarkers();
    return true;
}
