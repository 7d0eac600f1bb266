#pragma once

#include "complexsample.h"

#include <QByteArray>
#include <QString>

// A preamble file is headerless 16-bit signed little-endian I/Q, 4 bytes a sample, converted
// to float without scaling. 1 to 3 trailing bytes are not a sample and are ignored.
SampleBlock preambleFromBytes(const QByteArray &_bytes);

// False when the file cannot be opened; _preamble is then left alone.
bool readPreambleFile(const QString &_path, SampleBlock &_preamble);
