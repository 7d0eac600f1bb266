/*
 * Finds the recording beside a given one: it lists the files in the same folder with the same
 * suffix, in the order that belongs to the step, and takes the name one place away from the
 * current file's name.
 */
#include "folderstep.h"

#include <QDir>
#include <QFileInfo>

QStringList sameTypeFileNames(const QString &folder, const QString &suffix, FolderStep step)
{
    QDir::SortFlags order = QDir::Name;
    if (step == FolderStep::Previous)
        order |= QDir::IgnoreCase;
    return QDir(folder).entryList({QStringLiteral("*.") + suffix}, QDir::Files, order);
}

QString steppedFileName(const QStringList &names, const QString &current, FolderStep step)
{
    // indexOf gives -1 for a missing name, so Next yields names.at(0) and Previous yields an empty
    // string.
    const int index = names.indexOf(current);
    if (step == FolderStep::Next)
        return index < names.size() - 1 ? names.at(index + 1) : QString();
    return index > 0 ? names.at(index - 1) : QString();
}

QString neighbourFile(const QString &filePath, FolderStep step)
{
    const QFileInfo current(filePath);
    const QString folder = current.absolutePath();
    const QString name = steppedFileName(sameTypeFileNames(folder, current.suffix(), step), current.fileName(), step);
    if (name.isEmpty())
        return QString();
    return QFileInfo(folder + QLatin1Char('/') + name).absoluteFilePath();
}
