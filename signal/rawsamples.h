#pragma once

#include "complexsample.h"
#include "sampleconversion.h"

#include <QtGlobal>

// Sample data are runs of interleaved I/Q pairs; the resolution (a code of recording.h: signed
// 8-bit, unsigned 8-bit, 16-bit or 32-bit float) comes from the user or from the recording's name
// or metadata.

// Bytes one complex sample occupies: 2 for 8-bit, 8 for 32-bit float, 4 otherwise (16-bit).
int bytesPerSample(int resolution);

// Whole samples in a file of fileSize bytes; a trailing partial sample does not count.
qint64 wholeSampleCount(qint64 fileSize, int resolution);

// Converts count raw samples into complex floats without scaling: signed integers keep their
// values (-128..127, -32768..32767), unsigned bytes become value - 127.5 (-127.5..127.5), floats
// are copied bit for bit, except NaN and Inf, which become 0. With inverted
// set the sign bit of every Q is flipped, which conjugates the block and mirrors its spectrum.
// raw and out must not overlap. stores says how the samples are written.
void convertRawSamples(const char *raw, qint64 count, int resolution, bool inverted, Complex32f *out,
                       vec::Stores stores = vec::Stores::Cached);
