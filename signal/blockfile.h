#pragma once

#include "complexsample.h"
#include "recording.h"
#include "sampleconversion.h"

#include <QString>

class QFile;

// The most samples one SampleBlock can hold: its storage is sized by a signed 32-bit byte count.
qint64 maxBlockSamples();

// Gives block room for exactly count samples (their values are then unspecified). Storage that is
// not shared and fits is reused, so stepping through a file with one block size allocates nothing.
// When the room cannot be had, block is left exactly as it was, reason says why and false is
// returned; nothing throws.
bool prepareBlockStorage(SampleBlock &block, qint64 count, QString *reason);

// The one reader of sample runs: samples first .. first + count - 1 of those that lie in span of an
// open recording, converted into out (count samples); nothing outside the span is read as a
// sample. Samples the file does not supply (before sample 0, past the end, or missing from a short
// read) are 0, and complete (when given) says whether the file supplied all it held. stores: how
// the converted samples are written (storesForBlock of the whole block they belong to). Returns
// the number of whole samples in the span.
qint64 readSampleRun(QFile &file, int resolution, const SampleSpan &span, qint64 first, qint64 count,
                     bool inverted, Complex32f *out, vec::Stores stores = vec::Stores::Cached,
                     bool *complete = nullptr);

// The same for a recording: its span, as converted without Inv.
qint64 readSampleRun(QFile &file, const Recording &recording, qint64 first, qint64 count, Complex32f *out);

// How a block of this many samples is best written: past the cache when it is as big as a large
// last-level cache (32 MB, 2^22 samples), since its first samples are evicted before the frames
// read them and fetching its lines before overwriting them only doubles the memory traffic.
vec::Stores storesForBlock(qint64 samples);

struct BlockReadResult
{
    enum Status { Read, OpenFailed, AllocationFailed };
    Status status = Read;
    qint64 fileSamples = 0;  // whole samples in the file at the time of the read
    QString reason;          // why the file could not be read or the storage could not be had
};

// The block reader's work on the file: opens path, makes room in block and reads the run
// first .. first + count - 1 into it, 0 where the file has no samples. When the file cannot be
// opened or the room cannot be had, block is left exactly as it was.
BlockReadResult readBlockFile(const QString &path, int resolution, qint64 first, qint64 count, bool inverted,
                              SampleBlock &block);
BlockReadResult readBlockFile(const QString &path, int resolution, const SampleSpan &span, qint64 first,
                              qint64 count, bool inverted, SampleBlock &block);
