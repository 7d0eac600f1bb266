// Fuzzes the reading of rates, centres and formats from recording names and suffixes.
// Input: the bytes of a file name (UTF-8). The rules must never give a rate outside what the
// program can divide by, nor a centre that is not a finite number.
#include "fuzzcheck.h"
#include "recording.h"
#include "recordingname.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const NameHints hints = nameHints(name);
    check(hints.sampleRate >= 0 && hints.sampleRate <= std::numeric_limits<int>::max(), "a rate out of range");
    check(std::isnan(hints.centerFrequency) || std::isfinite(hints.centerFrequency), "an infinite centre");
    check(hints.resolution == 0 || hints.resolution == ResolutionF32, "a format no name rule gives");
    const int resolution = resolutionOfSuffix(name);
    check(resolution == 0 || resolution == ResolutionU8 || resolution == ResolutionS8 || resolution == ResolutionS16
              || resolution == ResolutionF32,
          "a suffix gave no known format");
    return 0;
}
