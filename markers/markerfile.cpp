/*
 * Finds a signal file's marker file, cuts marker content into lines given as byte offsets, and
 * turns the content into a list of markers plus colour-to-label and colour-to-visibility maps.
 * readMarkerFile refuses anything but a regular file, and anything over maxMarkerFileBytes, before
 * it reads the whole file and hands it to parseMarkerFile. parseMarkerFile runs a single
 * MarkerLineParser over every line, so the parser's caches of colour names and labels serve the
 * whole file. Lines without a valid position are skipped.
 */
#include "markerfile.h"

#include "markerline.h"
#include "markerlineparser.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

QString markerFilePathFor(const QString &_signalFilePath)
{
    const QFileInfo info(_signalFilePath);
    const QString name = info.fileName();
    const int lastDot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot is cut: "a.b.iq" gives "a.b.pos", a name without a dot is kept whole, and
    // ".iq" gives just ".pos".
    const QString stem = lastDot < 0 ? name : name.left(lastDot);
    return info.absolutePath() + QLatin1Char('/') + stem + QStringLiteral(".pos");
}

QVector<MarkerFileLine> splitMarkerFileLines(const QByteArray &_content)
{
    QVector<MarkerFileLine> lines;
    int begin = 0;
    const int size = _content.size();
    while (begin < size) {
        MarkerFileLine line;
        line.begin = begin;
        const int lineFeed = _content.indexOf('\n', begin);
        if (lineFeed < 0) {
            line.textEnd = size;
            line.end = size;
        } else {
            line.hasLineFeed = true;
            // A CR counts as part of the line end only right before the LF, and lineFeed > begin
            // keeps the check out of the previous line: "5 red\r\n" at offset 0 gives textEnd 5
            // and end 7.
            line.textEnd = (lineFeed > begin && _content.at(lineFeed - 1) == '\r') ? lineFeed - 1 : lineFeed;
            line.end = lineFeed + 1;
        }
        lines.append(line);
        begin = line.end;
    }
    return lines;
}

QString markerLineText(const QByteArray &_content, const MarkerFileLine &_line)
{
    return QString::fromLocal8Bit(_content.constData() + _line.begin, _line.textEnd - _line.begin);
}

MarkerFileContent parseMarkerFile(const QByteArray &_content)
{
    MarkerFileContent result;
    MarkerLineParser parser;
    const char *data = _content.constData();
    const int size = _content.size();
    int begin = 0;
    while (begin < size) {
        const void *lineFeed = std::memchr(data + begin, '\n', size_t(size - begin));
        const int end = lineFeed ? int(static_cast<const char *>(lineFeed) - data) : size;
        const int textEnd = (lineFeed && end > begin && data[end - 1] == '\r') ? end - 1 : end;
        if (const std::optional<MarkerRecord> record = parser.parse(data + begin, textEnd - begin)) {
            // A later line of the same colour overwrites the label, and every colour that is seen
            // starts out shown.
            result.labels[record->color] = record->label;
            result.colorVisible[record->color] = true;
            result.markers.append(*record);
        }
        begin = lineFeed ? end + 1 : size;
    }
    result.markers.squeeze();
    return result;
}

qint64 maxMarkerFileBytes()
{
    // Line offsets are ints, and no list of marked positions comes near this.
    return qint64(1) << 30;
}

bool readMarkerFile(const QString &_path, MarkerFileContent &_content, QString *_reason)
{
    QString reason;
    if (!isRegularFile(_path, &reason)) {
        if (_reason)
            *_reason = reason;
        return false;
    }
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (_reason)
            *_reason = file.errorString();
        return false;
    }
    if (file.size() > maxMarkerFileBytes()) {
        if (_reason)
            *_reason = QStringLiteral("the file is larger than %1 bytes").arg(maxMarkerFileBytes());
        return false;
    }
    _content = parseMarkerFile(file.readAll());
    return true;
}
