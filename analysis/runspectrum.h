#pragma once

#include "complexsample.h"
#include "fftplan.h"

#include <QtGlobal>
#include <vector>

// Part of a run of samples within a band of frequencies, moved to 0 Hz and decimated: the part
// of the run's spectrum in the band placed in a smaller transform and taken back to time. One
// transform of the run serves every band cut from it.
struct BandSignal
{
    std::vector<Complex32f> samples;  // the run's own samples only: none for the padding
    double step = 1.0;                // run samples per band sample
    double centre = 0.0;              // cycles per run sample moved to 0 Hz
    double width = 0.0;               // of the band kept whole, cycles per run sample
};

// The unscaled DFT of a run of samples padded with zeros to a power of two. Not for use from two
// threads at once.
class RunSpectrum
{
public:
    void transform(const Complex32f *samples, qint64 count);
    // The same in two steps, for a run read straight into the transform's buffer: load gives
    // room for count samples, which the caller fills before transformLoaded.
    Complex32f *load(qint64 count);
    void transformLoaded();
    // Room for runs of up to count samples and their bands, allocated untouched: a page costs
    // nothing until a run reaches it, and a run longer than the last one finds it in place
    // rather than in a fresh buffer.
    void reserve(qint64 count);
    // The points of the transform of a run of count samples.
    static qint64 transformSize(qint64 count);

    qint64 count() const { return count_; }  // samples of the run
    qint64 size() const { return size_; }    // bins
    double power(qint64 bin) const;          // |X|²
    double frequency(qint64 bin) const;      // cycles per sample, -0.5 .. 0.5
    qint64 binOf(double frequency) const;    // nearest bin, any frequency

    // The band [low, high] (cycles per sample) kept whole, with a raised-cosine skirt of a tenth
    // of its width either side, at about oversampling samples per cycle of its width.
    BandSignal band(double low, double high, double oversampling = 2.0) const;
    // The same into a band signal whose buffer is reused.
    void band(double low, double high, double oversampling, BandSignal &into) const;

private:
    qint64 count_ = 0;
    qint64 size_ = 0;
    FftBuffer bins;
    qint64 capacity = 0;
    // The band's transform, in place, reused from band to band.
    mutable FftBuffer bandBins;
    mutable qint64 bandCapacity = 0;
};
