#pragma once

#include "availablememory.h"

#include <QString>
#include <QtGlobal>

// What a block costs in memory, known before anything is allocated.

// Bytes the whole pipeline holds per block sample at its peak while a new block replaces the
// shown one: the new block and its frame data (8 + 4) beside the shown block, its frame data
// and the views' traces and copies (about 17, measured), rounded up.
constexpr qint64 kPeakBytesPerBlockSample = 32;

// The bytes a block of count samples needs at the peak.
qint64 blockMemoryNeeded(qint64 count);
// How a block of count samples is named in a memory refusal.
QString blockMemoryName(qint64 count);

// Empty when a block of count samples fits in availableBytes (a negative availableBytes is
// unknown: everything fits); otherwise the message that names the size and the memory it would
// need, for example "A block of 500000000 samples needs 16000 MB of memory; 7800 MB are
// available".
QString blockMemoryRefusal(qint64 count, qint64 availableBytes);
