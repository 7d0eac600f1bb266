/*
 * Prepares everything once at construction: both plans, four work buffers, and each template's
 * spectrum, conjugated and scaled by 1/size. Per segment the caller fills input(), calls
 * transformInput() once, then correlation(t) for each template, which multiplies the shared
 * spectrum by that template's spectrum and inverse-transforms the product into the one result
 * buffer.
 */
#include "templatecorrelator.h"

#include "vectorops.h"

#include <algorithm>

// Doubles from 4096 until at least eight longest lengths, stopping at 2^29; for example, longest
// 100 keeps 4096, and longest 1000 gives 8192.
int TemplateCorrelator::fftSizeFor(int longest)
{
    int n = 4096;
    while (n < 8 * longest && n < (1 << 29))
        n *= 2;
    return n;
}

TemplateCorrelator::TemplateCorrelator(const QVector<SampleBlock> &templates)
{
    for (const SampleBlock &t : templates)
        longestTemplate = std::max(longestTemplate, t.size());
    size = fftSizeFor(longestTemplate);
    forward = FftPlan::get(size, FftDirection::Forward, false);
    backward = FftPlan::get(size, FftDirection::Backward, false);
    segment = allocateFftBuffer(size);
    spectrum = allocateFftBuffer(size);
    product = allocateFftBuffer(size);
    result = allocateFftBuffer(size);

    // Kept conjugated, with the 1/size of the inverse transform folded in, so each segment costs
    // one product and one inverse transform per template.
    const float inverse = 1.0f / float(size);
    for (const SampleBlock &t : templates) {
        FftBuffer time = allocateFftBuffer(size);
        std::copy_n(t.constData(), t.size(), time.get());
        FftBuffer freq = allocateFftBuffer(size);
        forward->execute(time.get(), freq.get());
        for (int k = 0; k < size; ++k)
            freq[k] = Complex32f{freq[k].re * inverse, -freq[k].im * inverse};
        templateSpectra.append(std::shared_ptr<Complex32f>(freq.release(), FftBufferDeleter()));
    }
}

void TemplateCorrelator::transformInput()
{
    forward->execute(segment.get(), spectrum.get());
}

// Each call overwrites result, so the previous template's output is lost.
const Complex32f *TemplateCorrelator::correlation(int t)
{
    vec::multiply(spectrum.get(), templateSpectra.at(t).get(), product.get(), size);
    backward->execute(product.get(), result.get());
    return result.get();
}
