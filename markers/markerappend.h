#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The marker file's content with one line "POSITION #ffff00 LABEL" appended per position, in the
// given order; every byte already there stays as it was. A last line without a line end gets
// one first, and the new lines end the way the file's lines do (CR LF or LF). Positions that a
// marker line cannot hold (outside signed 32 bits) are left out.
QByteArray appendMarkerLines(const QByteArray &_content, const QVector<qint64> &_positions, const QString &_label);

// Appends the lines to the marker file at _path as one atomic replace, creating the file when
// there is none. Only a regular file is read, and only up to a sane size. On failure the file
// stays as it was and _error says why.
bool appendMarkersToFile(const QString &_path, const QVector<qint64> &_positions, const QString &_label,
                         QString *_error);
