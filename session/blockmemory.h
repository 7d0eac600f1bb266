#pragma once

#include <QString>
#include <QtGlobal>

// What a block costs in memory, known before anything is allocated.

// Bytes the whole pipeline holds per block sample at its peak while a new block replaces the
// shown one: the new block and its frame data (8 + 4) beside the shown block, its frame data
// and the views' traces and copies (about 17, measured), rounded up.
constexpr qint64 kPeakBytesPerBlockSample = 32;

// Memory the system can give without swapping (MemAvailable), less where the process's own
// address-space limit (ulimit -v) leaves less room; −1 when neither says.
qint64 availableMemoryBytes();

// Empty when neededBytes fit in availableBytes (a negative availableBytes is unknown: everything
// fits); otherwise "<what> needs N MB of memory; M MB are available".
QString memoryRefusal(const QString &what, qint64 neededBytes, qint64 availableBytes);

// Empty when a block of count samples fits in availableBytes (a negative availableBytes is
// unknown: everything fits); otherwise the message that names the size and the memory it would
// need, for example "A block of 500000000 samples needs 16000 MB of memory; 7800 MB are
// available".
QString blockMemoryRefusal(qint64 count, qint64 availableBytes);
