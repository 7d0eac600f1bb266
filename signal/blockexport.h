#pragma once

#include "complexsample.h"
#include "outputtarget.h"

#include <QString>

// Saving the current block as a headerless 16-bit I/Q file.

// The name proposed for a saved block: base name, then "(IQ_Fc<Hz>_Fd<rate>_Sb<first>[_INV])",
// then the suffix, in the recording's folder. The numbers are written in the C locale. The suffix
// becomes "cs16" where the recording's would declare the 16-bit data another format.
QString proposedBlockFileName(const QString &signalFilePath, double centerFreq, qint64 sampleRate,
                              qint64 firstSample, bool inverted);

// One component as a 16-bit sample: truncated toward zero and saturated to -32768..32767, so an
// out-of-range value stays at full scale instead of wrapping to the other sign. NaN becomes 0.
qint16 toInt16Saturated(float value);

// Writes count samples as little-endian I, Q pairs of 16-bit values (4 bytes per sample).
void toInt16Samples(const Complex32f *samples, qint64 count, char *out);

// Writes count samples to an open target as toInt16Samples converts them, a slice at a time.
bool writeInt16Samples(OutputTarget &target, const Complex32f *samples, qint64 count);

struct BlockSaveResult
{
    enum Status { Saved, Refused, OpenFailed, WriteFailed };
    Status status = Saved;
    QString reason;  // why the target was refused, or the system's words for what went wrong
};

// Writes the block to the target as 16-bit raw data, unless the target is one of the inputs. A
// regular file appears only when it is complete: until then an existing file of that name stays
// as it was, and a failed write leaves nothing behind. A device or pipe is written in place.
BlockSaveResult saveBlockAs16Bit(OutputTarget &target, const Complex32f *samples, qint64 count,
                                 const QVector<InputFile> &inputs);
BlockSaveResult saveBlockAs16Bit(const QString &path, const Complex32f *samples, qint64 count,
                                 const QVector<InputFile> &inputs = {});
