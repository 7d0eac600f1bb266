/*
 * Appends lines of the form "position #ffff00 label" to a text marker file. appendMarkerLines
 * builds the whole new content in memory. A missing file is created through QSaveFile, and an
 * existing regular file of bounded size is replaced through replaceFileContent.
 */
#include "markerappend.h"

#include "markerdeletion.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

namespace {

// A marker file is text written by hand or by this program; anything larger is not one.
constexpr qint64 maxMarkerFileBytes = qint64(256) * 1024 * 1024;

// Positions outside the signed 32-bit range are skipped without any error.
bool fitsMarkerLine(qint64 position)
{
    return position >= std::numeric_limits<qint32>::min() && position <= std::numeric_limits<qint32>::max();
}

bool writeNewFile(const QString &_path, const QByteArray &_content, QString *_error)
{
    QSaveFile file(_path);
    // Unbuffered, so that a short write shows here and not as a silently truncated commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(_content) != _content.size()
        || !file.commit()) {
        *_error = file.errorString();
        // Cancelling drops the temporary file, so no partial file appears at _path.
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace

QByteArray appendMarkerLines(const QByteArray &_content, const QVector<qint64> &_positions, const QString &_label)
{
    // One CRLF anywhere makes every appended line CRLF, so the file keeps a single style.
    const QByteArray lineEnd = _content.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QByteArray out = _content;
    // This ends an unterminated last line first; empty content gets no leading break.
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += lineEnd;
    const QByteArray tail = " #ffff00 " + _label.toUtf8() + lineEnd;
    // For example, position 1200 with label "A" adds "1200 #ffff00 A" plus the line end.
    // Duplicates are written as given.
    for (qint64 position : _positions)
        if (fitsMarkerLine(position))
            out += QByteArray::number(position) + tail;
    return out;
}

bool appendMarkersToFile(const QString &_path, const QVector<qint64> &_positions, const QString &_label,
                         QString *_error)
{
    const QFileInfo info(_path);
    // A missing file is created fresh; QSaveFile commits only a fully written file.
    if (!info.exists())
        return writeNewFile(_path, appendMarkerLines(QByteArray(), _positions, _label), _error);
    if (!info.isFile()) {
        *_error = QStringLiteral("not a regular file");
        return false;
    }
    if (info.size() > maxMarkerFileBytes) {
        *_error = QStringLiteral("%1 bytes are too many for a marker file").arg(info.size());
        return false;
    }
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        *_error = file.errorString();
        return false;
    }
    const QByteArray content = file.read(maxMarkerFileBytes + 1);
    file.close();
    return replaceFileContent(_path, appendMarkerLines(content, _positions, _label), _error);
}
