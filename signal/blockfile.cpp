#include "blockfile.h"

#include "rawsamples.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

qint64 maxBlockSamples()
{
    // Header and alignment of the vector's storage, with room to spare.
    constexpr qint64 storageOverhead = 64;
    return (qint64(std::numeric_limits<int>::max()) - storageOverhead) / qint64(sizeof(Complex32f));
}

namespace {

bool allocateExactly(SampleBlock &fresh, int count, QString *reason)
{
    try {
        // reserve first: resize alone would round the storage up to the next power of two.
        fresh.reserve(count);
        fresh.resize(count);
        return true;
    } catch (const std::bad_alloc &) {
        *reason = QStringLiteral("out of memory for %1 samples (%2 bytes)")
                      .arg(count)
                      .arg(qint64(count) * qint64(sizeof(Complex32f)));
        return false;
    }
}

} // namespace

bool prepareBlockStorage(SampleBlock &block, qint64 count, QString *reason)
{
    if (count < 0)
        count = 0;
    if (count > maxBlockSamples()) {
        *reason = QStringLiteral("%1 samples exceed the largest block of %2 samples")
                      .arg(count)
                      .arg(maxBlockSamples());
        return false;
    }
    const int n = int(count);
    // A block much smaller than the storage gets its own, so that one huge block does not pin its
    // memory for the rest of the session.
    const bool reusable = block.isDetached() && n <= block.capacity() && n >= block.capacity() / 2;
    if (reusable) {
        block.resize(n);
        return true;
    }
    SampleBlock fresh;
    if (!allocateExactly(fresh, n, reason)) {
        if (!block.isDetached() || n > block.capacity())
            return false;
        block.resize(n);  // the old storage is big enough after all
        return true;
    }
    block.swap(fresh);
    return true;
}

namespace {

// The raw bytes of a run are read into the tail of the run's own output storage and converted
// front to back. Output sample i ends at byte 8(i + 1), input sample i + 1 starts at
// D + b(i + 1) with D = n(8 - b), so an output never reaches input that is still unread. Within a
// chunk output and input may overlap, hence the small copy.
void convertFromTail(Complex32f *out, qint64 rawOffset, qint64 converted, int resolution, bool inverted)
{
    const int b = bytesPerSample(resolution);
    const char *raw = reinterpret_cast<const char *>(out) + rawOffset;
    constexpr qint64 chunkSamples = 2048;
    alignas(16) char chunk[chunkSamples * 8];
    for (qint64 c = 0; c < converted; c += chunkSamples) {
        const qint64 k = std::min(chunkSamples, converted - c);
        std::memcpy(chunk, raw + c * b, size_t(k * b));
        convertRawSamples(chunk, k, resolution, inverted, out + c);
    }
}

void fillZero(Complex32f *out, qint64 count)
{
    if (count > 0)
        std::memset(static_cast<void *>(out), 0, size_t(count) * sizeof(Complex32f));
}

} // namespace

qint64 readSampleRun(QFile &file, int resolution, qint64 first, qint64 count, bool inverted, Complex32f *out)
{
    const int b = bytesPerSample(resolution);
    const qint64 fileSamples = wholeSampleCount(file.size(), resolution);
    if (count <= 0)
        return fileSamples;

    // The part of the run the file can supply, [lo, hi), computed without overflow for any start.
    const qint64 lo = std::clamp<qint64>(first, 0, fileSamples);
    const qint64 hi = first >= fileSamples ? fileSamples
                                           : std::clamp<qint64>(first + count, lo, fileSamples);
    const qint64 supplied = hi - lo;
    if (supplied <= 0) {
        fillZero(out, count);
        return fileSamples;
    }
    const qint64 lead = lo - first;  // samples before sample 0 of the file
    Complex32f *run = out + lead;

    const qint64 rawBytes = supplied * b;
    const qint64 rawOffset = supplied * qint64(sizeof(Complex32f)) - rawBytes;
    char *rawStart = reinterpret_cast<char *>(run) + rawOffset;
    qint64 got = -1;
    if (file.seek(lo * b))
        got = file.read(rawStart, rawBytes);
    const qint64 gotSamples = got > 0 ? got / b : 0;

    if (b == int(sizeof(Complex32f)) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // Floats land exactly where they belong.
        if (inverted)
            conjugateInPlace(run, gotSamples);
    } else {
        convertFromTail(run, rawOffset, gotSamples, resolution, inverted);
    }

    fillZero(out, lead);
    fillZero(run + gotSamples, count - lead - gotSamples);
    return fileSamples;
}
