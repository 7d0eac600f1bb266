#pragma once

#include <QString>
#include <QtGlobal>

// Memory the system can give without swapping (MemAvailable), or −1 when it does not say.
qint64 availableMemoryBytes();

// Empty when needed bytes fit in availableBytes (a negative availableBytes is unknown: everything
// fits); otherwise what names the need and the memory, for example "A block of 500000000
// samples needs 16000 MB of memory; 7800 MB are available" for what = "A block of 500000000 samples".
QString memoryRefusal(const QString &what, qint64 needed, qint64 availableBytes);
