/*
 * Decides whether a path may be opened as a file, and turns error numbers into text for the user.
 * On Unix the check uses stat, which follows links, so the kind comes from the target's mode bits;
 * elsewhere QFileInfo decides. Each check writes its reason only through an optional pointer.
 * isReadableRegularFile runs the kind check before it tries to open, so a FIFO or a device is
 * never opened.
 */
#include "regularfile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

void setReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

#ifdef Q_OS_UNIX
QString kindOfSpecialFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("is a FIFO (named pipe), not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("is a socket, not a regular file");
    return QStringLiteral("is not a regular file");
}
#endif

} // namespace

bool isRegularFile(const QString &path, QString *reason)
{
    if (path.isEmpty()) {
        // An empty path gets the same text as a missing file.
        setReason(reason, systemErrorText(ENOENT));
        return false;
    }
#ifdef Q_OS_UNIX
    // stat follows symbolic links, so a link to a regular file counts as one and a dangling link
    // reports the missing target.
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        setReason(reason, systemErrorText(errno));
        return false;
    }
    if (S_ISREG(info.st_mode))
        return true;
    setReason(reason, kindOfSpecialFile(info.st_mode));
    return false;
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        setReason(reason, systemErrorText(ENOENT));
        return false;
    }
    if (info.isFile())
        return true;
    setReason(reason, info.isDir() ? QStringLiteral("is a folder") : QStringLiteral("is not a regular file"));
    return false;
#endif
}

bool isReadableRegularFile(const QString &path, QString *reason)
{
    if (!isRegularFile(path, reason))
        return false;
    QFile file(path);
    // The QFile closes when it leaves scope; only whether the open succeeds matters here.
    if (!file.open(QIODevice::ReadOnly)) {
        setReason(reason, file.errorString());
        return false;
    }
    return true;
}

bool isSpecialFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

QString systemErrorText(int errorNumber)
{
    if (errorNumber == 0)
        return QStringLiteral("Unknown error");
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString fileFailureReason(const QString &deviceErrorString, int savedErrorNumber)
{
    // Device text that is empty or only "Unknown error" gives way to a saved error number. With
    // number 0, empty text becomes "Unknown error" and any other text is shown as it is.
    const bool saysNothing = deviceErrorString.isEmpty() || deviceErrorString == QLatin1String("Unknown error");
    if (!saysNothing || savedErrorNumber == 0)
        return deviceErrorString.isEmpty() ? systemErrorText(savedErrorNumber) : deviceErrorString;
    return systemErrorText(savedErrorNumber);
}
