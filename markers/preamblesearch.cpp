#include "preamblesearch.h"

#include "fftplan.h"
#include "vectorops.h"

#include <algorithm>
#include <climits>

namespace {

constexpr float thresholdFactor = 5.0f;
constexpr qint64 groupGap = 1000;

}  // namespace

namespace {

// d[t] = Σ_j x[j + t]·conj(q[j]) is the circular correlation IFFT(X·conj(Q)) / size; with a
// size of at least K + L no two lags meet, and R[n] = d[K − n]: t runs from K (always 0) down
// to −(L − 1), which wraps to the top of the buffer.
void correlateWhole(const SampleBlock &block, const SampleBlock &preamble, Complex32f *r)
{
    const qint64 blockLength = block.size();
    const qint64 total = blockLength + preamble.size();
    const int size = fftFriendlySize(int(total));
    FftBuffer x = allocateFftBuffer(size);
    FftBuffer q = allocateFftBuffer(size);
    std::copy_n(block.constData(), blockLength, x.get());
    std::copy_n(preamble.constData(), preamble.size(), q.get());
    const auto forward = FftPlan::get(size, FftDirection::Forward, true);
    const auto backward = FftPlan::get(size, FftDirection::Backward, true);
    forward->execute(x.get(), x.get());
    forward->execute(q.get(), q.get());
    vec::multiplyConjugate(x.get(), q.get(), size);
    backward->execute(x.get(), x.get());

    const float inverse = 1.0f / float(size);
    for (qint64 n = 0; n < total; ++n) {
        const qint64 t = blockLength - n;
        const Complex32f d = x[t >= 0 ? t : size + t];
        r[n] = Complex32f{d.re * inverse, d.im * inverse};
    }
}

// Overlap-save for a block much longer than the preamble: with x' = x preceded by L − 1 zeros,
// e[s] = Σ_j x'[s + j]·conj(q[j]) = d[s − (L − 1)], so R[n] = e[K + L − 1 − n]. Each segment of
// x' of the transform size B gives B − L + 1 valid values of e; the transforms stay small enough
// for the caches and the preamble's spectrum is computed once.
void correlateSegments(const SampleBlock &block, const SampleBlock &preamble, int size, Complex32f *r)
{
    const qint64 blockLength = block.size();
    const qint64 preambleLength = preamble.size();
    const qint64 total = blockLength + preambleLength;
    const qint64 valid = size - preambleLength + 1;
    const auto forward = FftPlan::get(size, FftDirection::Forward, false);
    const auto backward = FftPlan::get(size, FftDirection::Backward, false);

    FftBuffer q = allocateFftBuffer(size);
    FftBuffer spectrumQ = allocateFftBuffer(size);
    std::copy_n(preamble.constData(), preambleLength, q.get());
    forward->execute(q.get(), spectrumQ.get());

    FftBuffer segment = allocateFftBuffer(size);
    FftBuffer spectrum = allocateFftBuffer(size);
    const float inverse = 1.0f / float(size);
    const Complex32f *x = block.constData();
    for (qint64 s0 = 0; s0 < total; s0 += valid) {
        // x'[s0 .. s0 + size) = x[s0 − (L − 1) ..], zeros outside the block.
        const qint64 from = s0 - (preambleLength - 1);
        for (qint64 i = 0; i < size; ++i) {
            const qint64 k = from + i;
            segment[i] = (k >= 0 && k < blockLength) ? x[k] : Complex32f{0.0f, 0.0f};
        }
        forward->execute(segment.get(), spectrum.get());
        vec::multiplyConjugate(spectrum.get(), spectrumQ.get(), size);
        backward->execute(spectrum.get(), segment.get());
        const qint64 count = std::min(valid, total - s0);
        for (qint64 i = 0; i < count; ++i) {
            const Complex32f e = segment[i];
            r[total - 1 - (s0 + i)] = Complex32f{e.re * inverse, e.im * inverse};
        }
    }
}

// The segment transform for overlap-save: a power of two of about eight preamble lengths
// (at least 4096), or 0 when the block is too short for segments to pay off.
int segmentSize(qint64 blockLength, qint64 preambleLength)
{
    qint64 size = 4096;
    while (size < 8 * preambleLength)
        size *= 2;
    return blockLength + preambleLength > 2 * size ? int(size) : 0;
}

}  // namespace

bool correlationFits(qint64 blockLength, qint64 preambleLength)
{
    // A vector's storage is counted in a signed 32-bit number of bytes, header included.
    constexpr qint64 maxValues = (qint64(INT_MAX) - 64) / qint64(sizeof(Complex32f));
    return blockLength >= 0 && preambleLength >= 0 && blockLength + preambleLength <= maxValues;
}

bool crossCorrelate(const SampleBlock &block, const SampleBlock &preamble, SampleBlock &result)
{
    // A preamble file picked by mistake can be a whole recording: refuse, never abort.
    if (!correlationFits(block.size(), preamble.size())) {
        result.clear();
        return false;
    }
    const qint64 total = qint64(block.size()) + preamble.size();
    result.fill(Complex32f{0.0f, 0.0f}, int(total));
    if (block.isEmpty() || preamble.isEmpty())
        return true;
    const int segments = segmentSize(block.size(), preamble.size());
    if (segments > 0)
        correlateSegments(block, preamble, segments, result.data());
    else
        correlateWhole(block, preamble, result.data());
    result[0] = Complex32f{0.0f, 0.0f};  // lag −K overlaps nothing; keep it free of rounding noise
    return true;
}

void correlationMagnitudes(const SampleBlock &correlation, QVector<float> &magnitudes)
{
    if (magnitudes.size() != correlation.size())
        magnitudes.resize(correlation.size());
    if (!correlation.isEmpty())
        vec::magnitude(correlation.constData(), magnitudes.data(), correlation.size());
}

QVector<int> preamblePositions(const QVector<float> &magnitudes, int blockLength)
{
    QVector<int> positions;
    if (magnitudes.isEmpty())
        return positions;
    const float threshold = thresholdFactor * vec::mean(magnitudes.constData(), magnitudes.size());

    QVector<int> candidates;
    candidates.reserve(100);
    for (int n = 0; n < magnitudes.size(); ++n)
        if (magnitudes[n] > threshold)
            candidates.append(n);
    if (candidates.isEmpty())
        return positions;
    if (candidates.size() == 1) {
        positions.append(blockLength - candidates.first());
        return positions;
    }

    QVector<int> peaks;
    int peak = candidates.first();
    for (int i = 1; i < candidates.size(); ++i) {
        const int n = candidates[i];
        if (qint64(n) - candidates[i - 1] > groupGap) {
            peaks.append(peak);
            peak = n;
        } else if (magnitudes[n] > magnitudes[peak]) {
            peak = n;
        }
    }
    peaks.append(peak);
    // Later groups are earlier block positions, so walking the groups backwards sorts them.
    for (int i = peaks.size() - 1; i >= 0; --i)
        positions.append(std::max(0, blockLength - peaks[i]));
    return positions;
}

QVector<int> findPreambles(const SampleBlock &block, const SampleBlock &preamble)
{
    if (block.isEmpty() || preamble.isEmpty())
        return {};
    SampleBlock correlation;
    if (!crossCorrelate(block, preamble, correlation))
        return {};
    QVector<float> magnitudes;
    correlationMagnitudes(correlation, magnitudes);
    return preamblePositions(magnitudes, block.size());
}
