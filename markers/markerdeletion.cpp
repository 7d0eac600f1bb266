#include "markerdeletion.h"

#include "markerfile.h"
#include "markerline.h"
#include "markerlineparser.h"

#include "regularfile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace {

bool lineHasPosition(MarkerLineParser &_parser, const QByteArray &_content, const MarkerFileLine &_line,
                     const QSet<qint64> &_positions)
{
    // The same parser as reading, so a deletion matches exactly the lines that were shown.
    const std::optional<MarkerRecord> record =
        _parser.parse(_content.constData() + _line.begin, _line.textEnd - _line.begin);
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
    MarkerLineParser parser;
    for (const MarkerFileLine &line : lines) {
        if (lineHasPosition(parser, _content, line, _positions)) {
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
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (_error)
            *_error = fileFailureReason(file.errorString(), errno);
        return false;
    }
    file.setPermissions(original.permissions());
    errno = 0;
    if (file.write(_content) != _content.size() || !file.flush()) {
        // A short write (a full disk, a size limit) sets no error text of its own.
        if (_error)
            *_error = fileFailureReason(file.errorString(), errno);
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        if (_error)
            *_error = fileFailureReason(file.errorString(), errno);
        return false;
    }
    return true;
}
