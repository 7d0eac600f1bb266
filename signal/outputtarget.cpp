#include "outputtarget.h"

#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough for any chain a system resolves (Linux gives up after 40).
constexpr int maxLinkHops = 40;

// The path with every symbolic link followed, also when the last link points at a name not yet
// taken: that name is where a write through the link would create the file.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    QString current = info.absoluteFilePath();
    for (int hops = 0; hops < maxLinkHops && QFileInfo(current).isSymLink(); ++hops)
        current = QFileInfo(current).symLinkTarget();
    const QFileInfo last(current);
    const QString folder = QDir(last.absolutePath()).canonicalPath();
    return folder.isEmpty() ? last.absoluteFilePath() : folder + QLatin1Char('/') + last.fileName();
}

// Who a file is: its device and inode when it exists (so that hard links match), and always its
// resolved path (for a name not yet taken).
struct FileIdentity
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    QString resolved;
};

FileIdentity identify(const QString &path)
{
    FileIdentity identity;
    struct stat info;
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0) {
        identity.exists = true;
        identity.device = quint64(info.st_dev);
        identity.inode = quint64(info.st_ino);
    }
    identity.resolved = path.isEmpty() ? QString() : resolvedPath(path);
    return identity;
}

} // namespace

OutputTarget::OutputTarget(const QString &path)
    : path_(path)
{
    // stat follows links, so /dev/stdout into a pipe is a FIFO and a link to a device a device.
    struct stat info;
    exists_ = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    if (exists_) {
        device_ = quint64(info.st_dev);
        inode_ = quint64(info.st_ino);
        inPlace_ = !S_ISREG(info.st_mode);
    }
    // A device is opened by the name given: links such as /dev/stdout have no path to resolve to.
    resolved_ = inPlace_ ? path : resolvedPath(path);
}

OutputTarget OutputTarget::standardOutput()
{
    OutputTarget target;
    target.path_ = QStringLiteral("standard output");
    target.standardOutput_ = true;
    target.inPlace_ = true;
    struct stat info;
    target.exists_ = ::fstat(STDOUT_FILENO, &info) == 0;
    if (target.exists_) {
        target.device_ = quint64(info.st_dev);
        target.inode_ = quint64(info.st_ino);
    }
    return target;
}

OutputTarget::OutputTarget(OutputTarget &&) noexcept = default;
OutputTarget::~OutputTarget() = default;

QString OutputTarget::refusal(const QVector<InputFile> &inputs) const
{
    for (const InputFile &input : inputs) {
        const FileIdentity other = identify(input.path);
        const bool same = exists_ && other.exists ? device_ == other.device && inode_ == other.inode
                                                  : !standardOutput_ && !other.resolved.isEmpty()
                                                        && resolved_ == other.resolved;
        if (same)
            return QStringLiteral("%1 is %2 %3, which no output may replace")
                .arg(path_, input.role, input.path);
    }
    return QString();
}

bool OutputTarget::fail(int savedErrorNumber)
{
    QFileDevice *device = atomic_ ? static_cast<QFileDevice *>(atomic_.get()) : direct_.get();
    reason_ = fileFailureReason(device ? device->errorString() : QString(), savedErrorNumber);
    return false;
}

bool OutputTarget::open()
{
    reason_.clear();
    // Unbuffered, so that every write reports its own failure: a buffered file flushes later
    // without looking at the result.
    constexpr QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (!inPlace_) {
        atomic_ = std::make_unique<QSaveFile>(resolved_);
        errno = 0;
        return atomic_->open(mode) || fail(errno);
    }
    direct_ = std::make_unique<QFile>();
    if (standardOutput_)
        return direct_->open(STDOUT_FILENO, mode, QFileDevice::DontCloseHandle) || fail(EBADF);
    // Neither created nor truncated: the device must still be the one looked at.
    const int fd = ::open(QFile::encodeName(resolved_).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    if (!direct_->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(EBADF);
    }
    return true;
}

bool OutputTarget::write(const char *data, qint64 size)
{
    QFileDevice *device = atomic_ ? static_cast<QFileDevice *>(atomic_.get()) : direct_.get();
    if (!device)
        return fail(EBADF);
    errno = 0;
    const qint64 written = device->write(data, size);
    const int savedErrorNumber = errno;
    // A short write (a full disk, a size limit) sets no error text of its own.
    return written == size || fail(savedErrorNumber);
}

bool OutputTarget::commit()
{
    if (atomic_) {
        errno = 0;
        const bool committed = atomic_->commit();
        const int savedErrorNumber = errno;
        return committed || fail(savedErrorNumber);
    }
    if (!direct_)
        return fail(EBADF);
    direct_->close();
    return true;
}

void OutputTarget::cancel()
{
    if (atomic_)
        atomic_->cancelWriting();
    if (direct_)
        direct_->close();
}
