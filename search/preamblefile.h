#pragma once

#include "complexsample.h"

#include <QByteArray>
#include <QString>

// A preamble file is headerless 16-bit signed little-endian I/Q, 4 bytes a sample, converted
// to float without scaling. 1 to 3 trailing bytes are not a sample and are ignored.
SampleBlock preambleFromBytes(const QByteArray &_bytes);

// The longest preamble file that is read, in samples.
qint64 maxPreambleSamples();

// Empty when a preamble of _samples is within maxPreambleSamples(); otherwise the refusal naming
// both: a file that large is no preamble.
QString preambleSizeRefusal(qint64 _samples);

// The samples a preamble file holds, from its size alone; −1 when it is no regular file.
qint64 preambleFileSamples(const QString &_path);

// Empty when a preamble of _samples is no longer than the stretch it is searched in, _limit
// samples of what _where names ("the block", "the recording"); otherwise the refusal naming both
// lengths. A preamble longer than where it is sought can never be found there whole.
QString preambleLengthRefusal(qint64 _samples, qint64 _limit, const QString &_where);

// Reads a preamble file; only a regular file (or a link to one) of at most maxPreambleSamples()
// samples is read, so a device or a FIFO chosen by mistake is never opened. False when the file
// is refused or cannot be opened; _preamble is then left alone and _reason says why.
bool readPreambleFile(const QString &_path, SampleBlock &_preamble, QString *_reason = nullptr);
