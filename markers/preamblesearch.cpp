#include "preamblesearch.h"

#include "fftplan.h"
#include "vectorops.h"

#include <algorithm>
#include <climits>

namespace {

constexpr float thresholdFactor = 5.0f;
constexpr qint64 groupGap = 1000;

}  // namespace

void crossCorrelate(const SampleBlock &block, const SampleBlock &preamble, SampleBlock &result)
{
    const qint64 blockLength = block.size();
    const qint64 preambleLength = preamble.size();
    const qint64 total = blockLength + preambleLength;
    if (total > INT_MAX)
        qFatal("Correlation of %lld values does not fit a vector", static_cast<long long>(total));
    result.fill(Complex32f{0.0f, 0.0f}, int(total));
    if (blockLength == 0 || preambleLength == 0)
        return;

    // d[t] = Σ_j x[j + t]·conj(q[j]) is the circular correlation IFFT(X·conj(Q)); with a size
    // of at least K + L no two lags meet, and R[n] = d[K − n]. t runs from K (always 0) down to
    // −(L − 1), which wraps to the top of the buffer.
    const int size = fftFriendlySize(int(total));
    FftBuffer x = allocateFftBuffer(size);
    FftBuffer q = allocateFftBuffer(size);
    std::copy_n(block.constData(), blockLength, x.get());
    std::copy_n(preamble.constData(), preambleLength, q.get());
    const auto forward = FftPlan::get(size, FftDirection::Forward, true);
    const auto backward = FftPlan::get(size, FftDirection::Backward, true);
    forward->execute(x.get(), x.get());
    forward->execute(q.get(), q.get());
    vec::multiplyConjugate(x.get(), q.get(), size);
    backward->execute(x.get(), x.get());

    const float inverse = 1.0f / float(size);
    Complex32f *r = result.data();
    // n = 0 .. K: t = K − n runs K .. 0, inside the buffer's lower part.
    for (qint64 n = 0; n <= blockLength; ++n) {
        const Complex32f d = x[blockLength - n];
        r[n] = Complex32f{d.re * inverse, d.im * inverse};
    }
    r[0] = Complex32f{0.0f, 0.0f};  // lag −K overlaps nothing; keep it free of rounding noise
    // n = K+1 .. K+L−1: t = K − n is negative and wraps to size + K − n.
    for (qint64 n = blockLength + 1; n < total; ++n) {
        const Complex32f d = x[size + blockLength - n];
        r[n] = Complex32f{d.re * inverse, d.im * inverse};
    }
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
    crossCorrelate(block, preamble, correlation);
    QVector<float> magnitudes;
    correlationMagnitudes(correlation, magnitudes);
    return preamblePositions(magnitudes, block.size());
}
