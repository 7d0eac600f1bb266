#pragma once

#include "complexsample.h"
#include "fftplan.h"

#include <QVector>

#include <memory>

// Sliding correlation of a long signal with a few short templates by overlap-save:
// g_t[i] = Σ_j x[i + j]·conj(q_t[j]). The signal goes in one transform-sized segment at a time;
// its spectrum is computed once and serves every template, whose spectra are computed once at
// construction. All buffers and plans are made here and reused for every segment.
class TemplateCorrelator
{
public:
    // templates: at least one, none empty. The transform size follows the longest template.
    explicit TemplateCorrelator(const QVector<SampleBlock> &templates);

    int fftSize() const { return size; }
    int longest() const { return longestTemplate; }
    // Positions per segment at which every template's correlation is complete: size − longest + 1.
    int step() const { return size - longestTemplate + 1; }

    // The segment to correlate: fftSize() samples, to be filled by the caller.
    Complex32f *input() { return segment.get(); }
    // Takes the spectrum of input(); call once per segment, before correlation().
    void transformInput();
    // g_t[i] for i = 0 .. fftSize() − length of template t; valid until the next call.
    const Complex32f *correlation(int t);

    // The transform size used for templates of this length: a power of two of at least eight
    // lengths (at least 4096), so that most of every transform yields finished positions.
    static int fftSizeFor(int longest);

private:
    int size = 0;
    int longestTemplate = 0;
    std::shared_ptr<const FftPlan> forward;
    std::shared_ptr<const FftPlan> backward;
    QVector<std::shared_ptr<Complex32f>> templateSpectra;
    FftBuffer segment;
    FftBuffer spectrum;
    FftBuffer product;
    FftBuffer result;
};
