#include "markerfile.h"

#include "markerline.h"

#include <QFile>
#include <QFileInfo>

QString markerFilePathFor(const QString &_signalFilePath)
{
    const QFileInfo info(_signalFilePath);
    const QString name = info.fileName();
    const int lastDot = name.lastIndexOf(QLatin1Char('.'));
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
    for (const MarkerFileLine &line : splitMarkerFileLines(_content)) {
        const std::optional<MarkerRecord> record = parseMarkerLine(markerLineText(_content, line));
        if (!record)
            continue;
        result.labels[record->color] = record->label;
        result.colorVisible[record->color] = true;
        result.markers.append(*record);
    }
    return result;
}

bool readMarkerFile(const QString &_path, MarkerFileContent &_content)
{
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    _content = parseMarkerFile(file.readAll());
    return true;
}
