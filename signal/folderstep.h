#pragma once

#include <QString>
#include <QStringList>

// Stepping to the neighbouring recording of the same type in a folder.

enum class FolderStep { Next, Previous };

// Names of the plain, visible files in folder whose names match "*.<suffix>". Next walks the
// names in case-sensitive order, Previous in the folder's case-insensitive order; the two orders
// differ on purpose and users know it.
QStringList sameTypeFileNames(const QString &folder, const QString &suffix, FolderStep step);

// The name one step away from current in names, or an empty string when there is none. A current
// name missing from the list steps Next to the first name; stepping never wraps around.
QString steppedFileName(const QStringList &names, const QString &current, FolderStep step);

// Absolute path of the neighbour of filePath, or an empty string.
QString neighbourFile(const QString &filePath, FolderStep step);
