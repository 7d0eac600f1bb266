#include "blockfile.h"

#include "rawsamples.h"
#include "regularfile.h"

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

vec::Stores storesForBlock(qint64 samples)
{
    constexpr qint64 largeCacheSamples = qint64(1) << 22;
    return samples >= largeCacheSamples ? vec::Stores::PastCache : vec::Stores::Cached;
}

namespace {

// Reads up to count samples at the file's position into out, converted; returns how many arrived.
qint64 readConverted(QFile &file, int resolution, qint64 count, bool inverted, Complex32f *out, vec::Stores stores)
{
    const int b = bytesPerSample(resolution);
    // Read a slice at a time into a buffer that stays in the processor's cache and converted from
    // there, so the raw bytes never make a round trip through main memory. Floats too: they are
    // not read straight into place, since the conversion is what turns NaN and Inf into 0.
    constexpr qint64 sliceBytes = 128 * 1024;
    alignas(16) char slice[sliceBytes];
    const qint64 sliceSamples = sliceBytes / b;
    qint64 done = 0;
    while (done < count) {
        const qint64 want = std::min(sliceSamples, count - done) * b;
        const qint64 got = file.read(slice, want);
        const qint64 samples = got > 0 ? got / b : 0;
        convertRawSamples(slice, samples, resolution, inverted, out + done, stores);
        done += samples;
        if (got != want)
            break;  // end of file or a read error: the rest stays 0
    }
    return done;
}

void fillZero(Complex32f *out, qint64 count)
{
    if (count > 0)
        std::memset(static_cast<void *>(out), 0, size_t(count) * sizeof(Complex32f));
}

} // namespace

qint64 readSampleRun(QFile &file, int resolution, const SampleSpan &span, qint64 first, qint64 count,
                     bool inverted, Complex32f *out, vec::Stores stores, bool *complete)
{
    const int b = bytesPerSample(resolution);
    const qint64 offset = std::max<qint64>(span.dataOffset, 0);
    const qint64 fileSamples = samplesInSpan(span, file.size(), resolution);
    if (complete)
        *complete = true;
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
    const qint64 gotSamples = file.seek(offset + lo * b) ? readConverted(file, resolution, supplied, inverted, run, stores) : 0;
    if (complete)
        *complete = gotSamples == supplied;

    fillZero(out, lead);
    fillZero(run + gotSamples, count - lead - gotSamples);
    return fileSamples;
}

qint64 readSampleRun(QFile &file, const Recording &recording, qint64 first, qint64 count, Complex32f *out)
{
    return readSampleRun(file, recording.resolution, recording.span(), first, count, false, out);
}

BlockReadResult readBlockFile(const QString &path, int resolution, qint64 first, qint64 count, bool inverted,
                              SampleBlock &block)
{
    return readBlockFile(path, resolution, SampleSpan(), first, count, inverted, block);
}

BlockReadResult readBlockFile(const QString &path, int resolution, const SampleSpan &span, qint64 first,
                              qint64 count, bool inverted, SampleBlock &block)
{
    BlockReadResult result;
    // Checked at every read: a FIFO put in the recording's place would block the open for ever.
    if (!isRegularFile(path, &result.reason)) {
        result.status = BlockReadResult::OpenFailed;
        return result;
    }
    QFile file(path);
    // Unbuffered: no second copy of the run through the file object's own buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.status = BlockReadResult::OpenFailed;
        result.reason = file.errorString();
        return result;
    }
    if (!prepareBlockStorage(block, count, &result.reason)) {
        result.status = BlockReadResult::AllocationFailed;
        return result;
    }
    result.fileSamples =
        readSampleRun(file, resolution, span, first, block.size(), inverted, block.data(), storesForBlock(block.size()));
    return result;
}
