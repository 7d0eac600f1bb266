#pragma once

#include "blockfile.h"
#include "complexsample.h"
#include "recording.h"

class QFile;

// A recording's samples read from its file in runs, for passes over the whole recording that
// hold only a slice at a time.

// Where the recording's samples lie in its file.
SampleSpan sampleSpanOf(const Recording &recording);

// Whole samples the recording's data holds in a file of fileSize bytes: the header skipped, a
// data chunk's length kept, a trailing partial sample left out.
qint64 recordingSampleCount(const Recording &recording, qint64 fileSize);

// Reads samples first .. first + count - 1 of the recording from file (its path, open for
// reading) into out, converted without scaling; 0 where the file supplies none. Returns the whole
// samples the recording holds now.
qint64 readRecordingSamples(QFile &file, const Recording &recording, qint64 first, qint64 count, Complex32f *out);
