#pragma once

#include "markerrecord.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

// The marker file of a signal file: same folder, the name up to its last dot, ".pos".
QString markerFilePathFor(const QString &_signalFilePath);

// One line of a marker file as byte offsets into the file's content. A line ends at a line
// feed; a carriage return right before it belongs to the line end, not to the text.
struct MarkerFileLine
{
    int begin = 0;      // first byte of the line
    int textEnd = 0;    // one past the text (before a CR LF or LF)
    int end = 0;        // one past the line end (after the LF), or the end of the content
    bool hasLineFeed = false;
};

QVector<MarkerFileLine> splitMarkerFileLines(const QByteArray &_content);

// The text of a line as the program reads it (the locale's encoding).
QString markerLineText(const QByteArray &_content, const MarkerFileLine &_line);

// Everything the marker display keeps of one marker file.
struct MarkerFileContent
{
    MarkerList markers;                 // in file order, positions from the start of the signal file
    QMap<uint, QString> labels;         // colour → label; the last line of a colour decides
    QMap<uint, bool> colorVisible;      // colour → group shown; every group starts shown
};

MarkerFileContent parseMarkerFile(const QByteArray &_content);

// The largest marker file that is read; a larger one is refused before anything is allocated.
qint64 maxMarkerFileBytes();

// False when the file is not a regular file, cannot be opened for reading or is too large;
// _content is then left alone and _reason says why.
bool readMarkerFile(const QString &_path, MarkerFileContent &_content, QString *_reason = nullptr);
