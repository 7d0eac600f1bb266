#pragma once

#include <QJsonArray>
#include <QString>

// Appends annotations to the SigMF metadata file at _path (sorted in by core:sample_start, every
// other field kept in value) as one atomic replace. Only a regular file of a sane size is read;
// metadata that is no SigMF object, or could not be written back unchanged, is left alone. On
// failure the file stays as it was and _error says why.
bool appendAnnotationsToFile(const QString &_path, const QJsonArray &_annotations, QString *_error);
