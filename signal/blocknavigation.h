#pragma once

#include <QtGlobal>

// Where the block controls move the block. s is the first sample, n the block size and N the
// number of whole samples in the file; all in 64 bits, so files past 2^31 samples step like any other.

struct BlockRange
{
    qint64 start = 0;
    qint64 size = 0;
};

// One block back, never before sample 0.
qint64 previousBlockStart(qint64 s, qint64 n);

// One block on while a whole block still follows it; otherwise the last block, which ends exactly
// at the end of the file. A block larger than the file starts at 0.
qint64 nextBlockStart(qint64 s, qint64 n, qint64 N);

// Enter in the start field: a start past the file is pulled back to its end and the size shrinks
// so that the block ends with the file.
BlockRange blockForEnteredStart(qint64 s, qint64 n, qint64 N);

// Enter in the size field: at least 100 samples, at most the file; the start moves back when the
// block would run past the end.
BlockRange blockForEnteredSize(qint64 s, qint64 n, qint64 N);
