#pragma once

#include <QString>
#include <QtGlobal>

// Memory the system can give without swapping (MemAvailable), less where the process's own
// address-space limit (ulimit -v) leaves less room; −1 when neither says.
qint64 availableMemoryBytes();

// Empty when neededBytes fit in availableBytes (a negative availableBytes is unknown: everything
// fits); otherwise what names the need and the memory, for example "A block of 500000000
// samples needs 16000 MB of memory; 7800 MB are available" for what = "A block of 500000000 samples".
QString memoryRefusal(const QString &what, qint64 neededBytes, qint64 availableBytes);
