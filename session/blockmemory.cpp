#include "blockmemory.h"

#include <algorithm>

qint64 blockMemoryNeeded(qint64 count)
{
    // count is at most a file's sample count, far below the overflow of this product.
    constexpr qint64 cap = qint64(1) << 56;
    return count > cap / kPeakBytesPerBlockSample ? cap : std::max<qint64>(count, 0) * kPeakBytesPerBlockSample;
}

QString blockMemoryName(qint64 count)
{
    return QStringLiteral("A block of %1 samples").arg(count);
}

QString blockMemoryRefusal(qint64 count, qint64 availableBytes)
{
    if (count <= 0)
        return QString();
    return memoryRefusal(blockMemoryName(count), blockMemoryNeeded(count), availableBytes);
}
