#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// A file of labels for kinds of bursts, one "kind,label" a line (UTF-8): the kind a whole number
// from 1, the label everything after the first comma, in double quotes when it holds quotes of its
// own (each doubled, as CSV writes it). Blank lines and lines starting with # are skipped; a
// kind given twice takes its last label.

constexpr qint64 maxKindLabelsBytes = 1024 * 1024;

// False with the reason, naming the line, when a line is not of that form or its label is empty
// or all spaces.
bool parseKindLabels(const QByteArray &content, QMap<int, QString> &labels, QString *reason);

// The file read and parsed; it must be a regular file no larger than the limit. The reason names
// the file (and the line).
bool readKindLabels(const QString &path, QMap<int, QString> &labels, QString *reason);
