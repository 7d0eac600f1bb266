#include "availablememory.h"

#include <QFile>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Room left under the address-space limit of this process, or −1 when there is none.
qint64 addressSpaceLeft()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    // The first number of statm is the address space in use, in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    bool ok = false;
    const qint64 pages = statm.readLine(256).simplified().split(' ').value(0).toLongLong(&ok);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!ok || pages < 0 || pageSize <= 0)
        return -1;
    const qint64 limitBytes = qint64(std::min<rlim_t>(limit.rlim_cur, rlim_t(qint64(1) << 60)));
    return std::max<qint64>(0, limitBytes - pages * qint64(pageSize));
}

qint64 memAvailable()
{
    // Not a regular file, so read it line by line rather than through a size check.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (int line = 0; line < 64; ++line) {
        const QByteArray text = meminfo.readLine(256);
        if (text.isEmpty())
            break;
        if (!text.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> parts = text.simplified().split(' ');
        bool ok = false;
        const qint64 kib = parts.size() >= 2 ? parts[1].toLongLong(&ok) : 0;
        return ok && kib >= 0 && kib < (qint64(1) << 50) ? kib * 1024 : -1;
    }
    return -1;
}

}  // namespace

qint64 availableMemoryBytes()
{
    const qint64 system = memAvailable();
    const qint64 own = addressSpaceLeft();
    if (system < 0 || own < 0)
        return std::max(system, own);
    return std::min(system, own);
}

QString memoryRefusal(const QString &what, qint64 neededBytes, qint64 availableBytes)
{
    if (availableBytes < 0 || neededBytes <= availableBytes)
        return QString();
    constexpr qint64 mb = 1024 * 1024;
    return QStringLiteral("%1 needs %2 MB of memory; %3 MB are available")
        .arg(what)
        .arg((neededBytes + mb - 1) / mb)
        .arg(availableBytes / mb);
}
