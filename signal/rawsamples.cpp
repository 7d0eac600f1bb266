/*
 * Maps each resolution code to the bytes one complex sample takes, and passes raw interleaved I/Q
 * bytes to the vec converter for that format. Any code other than S8, U8 and F32 is treated as
 * 16-bit.
 */
#include "rawsamples.h"

#include "recording.h"
#include "sampleconversion.h"

int bytesPerSample(int resolution)
{
    switch (resolution) {
    case ResolutionS8:
    case ResolutionU8:
        return 2;
    case ResolutionF32:
        return 8;
    default:
        return 4;
    }
}

qint64 wholeSampleCount(qint64 fileSize, int resolution)
{
    if (fileSize <= 0)
        return 0;
    // Integer division drops a partial sample: 10 bytes at 16-bit (4 bytes per sample) give 2
    // samples.
    return fileSize / bytesPerSample(resolution);
}

void convertRawSamples(const char *raw, qint64 count, int resolution, bool inverted, Complex32f *out,
                       vec::Stores stores)
{
    if (count <= 0)
        return;
    switch (resolution) {
    case ResolutionS8:
        vec::int8ToComplex(raw, count, inverted, out, stores);
        break;
    case ResolutionU8:
        vec::uint8ToComplex(raw, count, inverted, out, stores);
        break;
    case ResolutionF32:
        vec::float32ToComplex(raw, count, inverted, out, stores);
        break;
    default:
        vec::int16ToComplex(raw, count, inverted, out, stores);
        break;
    }
}
