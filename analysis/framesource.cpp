/*
 * Frames are served from one slice of raw bytes at a time: rawFrame rereads the slice, starting at
 * the asked frame, whenever that frame lies outside it, and frame() converts the frame's bytes or,
 * where the slice lacks them whole, falls back to readSampleRun. windowedFrame windows 8-bit
 * samples straight from the raw bytes and windows frame()'s output otherwise. Every result sits in
 * a shared buffer that the next call overwrites.
 */
#include "framesource.h"

#include "blockfile.h"
#include "rawsamples.h"
#include "vectorops.h"
#include "windowedconversion.h"

#include <QFile>
#include <algorithm>

namespace {

constexpr qint64 sliceSamples = 1 << 16;  // read at a time

} // namespace

FrameSource::FrameSource(QFile &_file, const Recording &_recording, qint64 _samples, int _frameSize)
    : file(_file), recording(_recording), samples(_samples), frameSize(_frameSize),
      frameBytes(qint64(_frameSize) * bytesPerSample(_recording.resolution)),
      sliceFrames(std::max<qint64>(1, sliceSamples / _frameSize)), raw(size_t(sliceFrames * frameBytes)),
      converted(size_t(_frameSize))
{
}

qint64 FrameSource::readSlice()
{
    // Only frames the planned samples hold whole: samples 100000, frameSize 1024, first 90 give
    // (100000 − 92160) / 1024 = 7.
    const qint64 frames = std::min(sliceFrames, (samples - first * frameSize) / frameSize);
    // A negative data offset reads from the file's start; a failed seek leaves an empty slice.
    if (frames <= 0 || !file.seek(std::max<qint64>(recording.dataOffset, 0) + first * frameBytes))
        return 0;
    const qint64 got = file.read(raw.data(), frames * frameBytes);
    // A short read keeps only its whole frames.
    return got > 0 ? got / frameBytes : 0;
}

const char *FrameSource::rawFrame(qint64 index)
{
    if (first < 0 || index < first || index >= first + sliceFrames) {
        first = index;
        wholeFrames = readSlice();
    }
    const qint64 at = index - first;
    // Frames inside the slice's span but past its bytes give null without a reread.
    return at < wholeFrames ? raw.data() + at * frameBytes : nullptr;
}

const Complex32f *FrameSource::frame(qint64 index)
{
    if (const char *bytes = rawFrame(index))
        convertRawSamples(bytes, frameSize, recording.resolution, false, converted.data());
    else
        readSampleRun(file, recording, index * frameSize, frameSize, converted.data());
    return converted.data();
}

void FrameSource::windowedFrame(qint64 index, const float *window, Complex32f *out)
{
    const char *bytes = recording.resolution == ResolutionU8 || recording.resolution == ResolutionS8
                            ? rawFrame(index) : nullptr;
    if (bytes && recording.resolution == ResolutionU8)
        vec::uint8Windowed(bytes, window, frameSize, out);
    else if (bytes)
        vec::int8Windowed(bytes, window, frameSize, out);
    else
        vec::multiplyByWindow(frame(index), window, out, frameSize);
}
