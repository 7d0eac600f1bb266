#include "markerdeletion.h"

#include "markerfile.h"
#include "markerline.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

bool lineHasPosition(const QByteArray &_content, const MarkerFileLine &_line, const QSet<qint64> &_positions)
{
    const std::optional<MarkerRecord> record = parseMarkerLine(markerLineText(_content, _line));
    return record && _positions.contains(record->position);
}

// Length of the line end at the close of _kept: CR LF or LF (every kept line but the content's
// last one has one).
int trailingLineEndLength(const QByteArray &_kept)
{
    if (!_kept.endsWith('\n'))
        return 0;
    return _kept.endsWith("\r\n") ? 2 : 1;
}

} // namespace

QByteArray deleteMarkerLines(const QByteArray &_content, const QSet<qint64> &_positions)
{
    const QVector<MarkerFileLine> lines = splitMarkerFileLines(_content);
    QByteArray kept;
    kept.reserve(_content.size());
    for (const MarkerFileLine &line : lines) {
        if (lineHasPosition(_content, line, _positions)) {
            if (!line.hasLineFeed)
                kept.chop(trailingLineEndLength(kept));
            continue;
        }
        kept.append(_content.constData() + line.begin, line.end - line.begin);
    }
    return kept;
}

bool replaceFileContent(const QString &_path, const QByteArray &_content, QString *_error)
{
    const QFileInfo original(_path);
    // A write-protected file stays protected, even where the folder would allow replacing it.
    if (!original.isWritable()) {
        if (_error)
            *_error = QStringLiteral("file is not writable");
        return false;
    }
    QSaveFile file(_path);
    // Unbuffered, so a short write shows here: a buffered QSaveFile flushes at commit and then
    // ignores the failed flush, committing a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (_error)
            *_error = file.errorString();
        return false;
    }
    file.setPermissions(original.permissions());
    if (file.write(_content) != _content.size() || !file.flush()) {
        if (_error)
            *_error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (_error)
            *_error = file.errorString();
        return false;
    }
    return true;
}
