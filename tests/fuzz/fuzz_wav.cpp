// Fuzzes the WAV/RF64 header reader. Input: the first bytes of a file. A header that is read
// must describe samples that lie wholly inside the file (a data chunk longer than the file is
// cut to it) and no implausible centre.
#include "fuzzcheck.h"
#include "recording.h"
#include "wavheader.h"

#include <QBuffer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    WavLayout layout;
    QString reason;
    if (!parseWavHeader(buffer, layout, &reason)) {
        check(!reason.isEmpty(), "a failure without a reason");
        return 0;
    }
    check(layout.resolution == ResolutionU8 || layout.resolution == ResolutionS16 || layout.resolution == ResolutionF32,
          "an unknown format");
    check(layout.sampleRate >= 1 && layout.sampleRate <= 2147483647, "a rate out of range");
    check(layout.dataOffset >= 12 && layout.dataBytes >= 0, "samples before the header");
    check(layout.dataOffset + layout.dataBytes <= qint64(size), "samples past the end of the file");
    check(std::isnan(layout.centerFrequency) || layout.centerFrequency > 0, "a centre of 0 Hz");
    check(layout.centerFrequency != 4294967295.0, "the all-ones centre of an unset field");
    return 0;
}
