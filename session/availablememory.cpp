/*
 * Reads MemAvailable from /proc/meminfo as bytes, and builds the message shown when a need exceeds
 * it; -1 means unknown, and memoryRefusal lets anything through then.
 */
#include "availablememory.h"

#include <QFile>

qint64 availableMemoryBytes()
{
    // Not a regular file, so read it line by line rather than through a size check.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // At most 64 lines of up to 256 bytes each are searched; no MemAvailable line among them gives
    // -1.
    for (int line = 0; line < 64; ++line) {
        const QByteArray text = meminfo.readLine(256);
        if (text.isEmpty())
            break;
        if (!text.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> parts = text.simplified().split(' ');
        bool ok = false;
        const qint64 kib = parts.size() >= 2 ? parts[1].toLongLong(&ok) : 0;
        // The value is in KiB, so "MemAvailable: 8000000 kB" gives 8192000000 bytes; the bound
        // keeps the product below 2^60.
        return ok && kib >= 0 && kib < (qint64(1) << 50) ? kib * 1024 : -1;
    }
    return -1;
}

QString memoryRefusal(const QString &what, qint64 needed, qint64 availableBytes)
{
    if (availableBytes < 0 || needed <= availableBytes)
        return QString();
    constexpr qint64 mb = 1024 * 1024;
    return QStringLiteral("%1 needs %2 MB of memory; %3 MB are available")
        .arg(what)
        .arg((needed + mb - 1) / mb)
        .arg(availableBytes / mb);
}
