#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// The marker file's content without the lines whose position is one of _positions; every other
// byte stays as it was. A deleted last line without a line feed takes the line end before it
// (LF, or CR LF) with it, so the file does not end in a line end it did not have before.
QByteArray deleteMarkerLines(const QByteArray &_content, const QSet<qint64> &_positions);

// Replaces the file's content as one step: the new content goes to a temporary file beside it,
// which then takes the file's place with the file's permissions. On any failure the old file
// stays whole and false is returned with a reason in _error.
bool replaceFileContent(const QString &_path, const QByteArray &_content, QString *_error = nullptr);
