#include "runspectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

qint64 powerOfTwoAtLeast(qint64 n)
{
    qint64 size = 1;
    while (size < n)
        size *= 2;
    return size;
}

constexpr double pi = 3.14159265358979323846;

} // namespace

// Zeros after the run, so that a burst at its first sample does not see its last ones wrap round.
qint64 RunSpectrum::transformSize(qint64 count) { return powerOfTwoAtLeast(count + count / 8 + 16); }

void RunSpectrum::reserve(qint64 count)
{
    const qint64 size = transformSize(count);
    if (capacity < size) {
        bins = allocateUnfilledFftBuffer(size);
        capacity = size;
    }
    // A band is never longer than its run's transform.
    if (bandCapacity < size) {
        bandBins = allocateUnfilledFftBuffer(size);
        bandCapacity = size;
    }
}

Complex32f *RunSpectrum::load(qint64 count)
{
    count_ = count;
    size_ = transformSize(count);
    // Unfilled: every transform writes what it reads, so a page is touched only once it is needed.
    if (capacity < size_) {
        bins = allocateUnfilledFftBuffer(size_);
        capacity = size_;
    }
    return bins.get();
}

void RunSpectrum::transformLoaded()
{
    std::fill(bins.get() + count_, bins.get() + size_, Complex32f{0.0f, 0.0f});
    // In place: half the memory to go through, which at 2^17 points and more is what the
    // transform's time goes on (an out-of-place one at 2^18 takes some 2.5 times as long).
    FftPlan::get(int(size_), FftDirection::Forward, true, FftPlanning::Estimate)->execute(bins.get(), bins.get());
}

void RunSpectrum::transform(const Complex32f *samples, qint64 count)
{
    std::memcpy(static_cast<void *>(load(count)), samples, size_t(count) * sizeof(Complex32f));
    transformLoaded();
}

double RunSpectrum::power(qint64 bin) const
{
    const Complex32f &x = bins[bin & (size_ - 1)];
    return double(x.re) * x.re + double(x.im) * x.im;
}

double RunSpectrum::frequency(qint64 bin) const
{
    const qint64 k = bin & (size_ - 1);
    return double(k >= size_ / 2 ? k - size_ : k) / double(size_);
}

qint64 RunSpectrum::binOf(double f) const { return qint64(std::llround(f * double(size_))); }

BandSignal RunSpectrum::band(double low, double high, double oversampling) const
{
    BandSignal result;
    band(low, high, oversampling, result);
    return result;
}

void RunSpectrum::band(double low, double high, double oversampling, BandSignal &result) const
{
    const double width = std::max(high - low, 1.0 / double(size_));
    const double skirt = 0.1 * width;
    const qint64 m = std::min(size_, powerOfTwoAtLeast(qint64(std::ceil(oversampling * (width + 2 * skirt) * double(size_)))));
    const qint64 centreBin = binOf(0.5 * (low + high));
    result.centre = double(centreBin) / double(size_);
    result.width = width;
    result.step = double(size_) / double(m);

    if (bandCapacity < m) {
        bandBins = allocateUnfilledFftBuffer(m);
        bandCapacity = m;
    }
    std::fill(bandBins.get(), bandBins.get() + m, Complex32f{0.0f, 0.0f});
    Complex32f *in = bandBins.get();
    const double half = 0.5 * width;
    const float scale = float(1.0 / double(size_));
    // Only the bins the band and its skirts may reach (a bin to spare either side) are weighed:
    // the rest of the m stay zero.
    const double reach = (half + skirt + std::abs(result.centre - 0.5 * (low + high))) * double(size_) + 1.0;
    const qint64 from = std::max(-m / 2, -qint64(std::ceil(reach)));
    const qint64 to = std::min(m / 2, qint64(std::ceil(reach)) + 1);
    for (qint64 j = from; j < to; ++j) {
        // Distance past the band's edge, in cycles per sample.
        const double past = std::abs(double(j) / double(size_) + result.centre - 0.5 * (low + high)) - half;
        double gain = 1.0;
        if (past > 0)
            gain = past >= skirt ? 0.0 : 0.5 + 0.5 * std::cos(pi * past / skirt);
        if (gain == 0.0)
            continue;
        const Complex32f &x = bins[(centreBin + j) & (size_ - 1)];
        const float g = float(gain) * scale;
        in[j < 0 ? j + m : j] = Complex32f{x.re * g, x.im * g};
    }
    FftPlan::get(int(m), FftDirection::Backward, true, FftPlanning::Estimate)->execute(in, in);
    const qint64 own = std::min<qint64>(m, qint64(std::ceil(double(count_) / result.step)));
    // Grown by doubling: each larger buffer is fresh memory to fault in.
    if (result.samples.capacity() < size_t(own))
        result.samples.reserve(std::max(size_t(own), 2 * result.samples.capacity()));
    result.samples.assign(in, in + own);
}
