#pragma once

#include <QString>
#include <QStringList>
#include <limits>

class QIODevice;

// Two-channel WAV and RF64 files as SDR programs write them: I in the left channel, Q in the
// right, unsigned 8-bit, 16-bit or 32-bit float. Only the header is read; the samples are read
// by the block reader from dataOffset on.
struct WavLayout
{
    int resolution = 0;
    qint64 sampleRate = 0;
    qint64 dataOffset = 0;
    qint64 dataBytes = 0;
    double centerFrequency = std::numeric_limits<double>::quiet_NaN();  // from an auxi chunk
    QStringList warnings;  // what was cut short or ignored: a data chunk longer than the file, an auxi centre
};

// True when the device starts like a RIFF/WAVE or RF64/WAVE file.
bool looksLikeWav(QIODevice &device);

// Reads the header of the open, seekable device. On failure returns false with the problem in
// reason (without the file's name).
bool parseWavHeader(QIODevice &device, WavLayout &layout, QString *reason);
