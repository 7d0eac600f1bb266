#include "frameengine.h"

#include "fftplan.h"
#include "vectorops.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Window coefficients with the DFT's 1/W folded in, so the frame needs one multiplication
// before the transform and none after it. For the power-of-two frame sizes the folding is an
// exact scaling by a power of two. Kept per (size, kind): the sonogram asks for the same few.
std::shared_ptr<const std::vector<float>> scaledWindow(int windowSize, WindowKind kind)
{
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::shared_ptr<const std::vector<float>>> windows;
    std::lock_guard<std::mutex> lock(mutex);
    auto &slot = windows[{windowSize, int(kind)}];
    if (!slot) {
        auto w = std::make_shared<std::vector<float>>(std::size_t(windowSize));
        vec::windowCoefficients(kind, w->data(), windowSize);
        const float inverse = 1.0f / float(windowSize);
        for (float &c : *w)
            c *= inverse;
        slot = std::move(w);
    }
    return slot;
}

int powRounds(int powFactor)
{
    int rounds = 0;
    for (int reached = 1; reached < powFactor && rounds < 30; reached *= 2)
        ++rounds;
    return rounds;
}

// Magnitudes of one transformed frame into its place in the frame data, halves swapped (so 0 Hz
// lands in the middle), then dB when asked. The frame is still in L1 here.
void storeFrame(const Complex32f *spectrum, float *out, int windowSize, bool decibels)
{
    const int half = windowSize / 2;
    if (windowSize % 2 == 0) {
        vec::magnitude(spectrum, out + half, half);
        vec::magnitude(spectrum + half, out, half);
    } else {
        vec::magnitude(spectrum, out, windowSize);
        for (int j = 0; j < half; ++j)
            std::swap(out[j], out[half + j]);
    }
    if (decibels)
        vec::toDecibels(out, windowSize);
}

// Frames of the span: window (with 1/W) → DFT with the cached plan → magnitudes. The transform
// runs out of place (FFTW is faster that way at these sizes) between two frame buffers that
// serve the whole call; nothing is allocated per frame.
void transformSpan(const Complex32f *samples, qint64 count, float *out, int windowSize, WindowKind kind,
                   bool decibels)
{
    const qint64 frames = count / windowSize;
    if (frames == 0)
        return;
    const auto plan = FftPlan::get(windowSize, FftDirection::Forward, false);
    const auto window = scaledWindow(windowSize, kind);
    FftBuffer frame = allocateFftBuffer(windowSize);
    FftBuffer spectrum = allocateFftBuffer(windowSize);
    for (qint64 k = 0; k < frames; ++k) {
        vec::multiplyByWindow(samples + k * windowSize, window->data(), frame.get(), windowSize);
        plan->execute(frame.get(), spectrum.get());
        storeFrame(spectrum.get(), out + k * windowSize, windowSize, decibels);
    }
}

}  // namespace

void computeFrameData(const SampleBlock &block, QVector<float> &frameData, const FrameSettings &settings)
{
    if (block.isEmpty())
        return;
    const int count = block.size();
    if (frameData.size() != count)
        frameData.resize(count);
    const int windowSize = settings.windowSize;
    if (windowSize <= 0) {
        std::fill(frameData.begin(), frameData.end(), 0.0f);
        return;
    }

    // Pow works on a copy; without it the frames are read straight from the block.
    const Complex32f *samples = block.constData();
    SampleBlock work;
    const int rounds = powRounds(settings.powFactor);
    if (rounds > 0) {
        work = block;
        for (int r = 0; r < rounds; ++r) {
            normalizePeak(work, 1400.0f);
            squareSamples(work);
        }
        samples = work.constData();
    }

    float *out = frameData.data();
    transformSpan(samples, count, out, windowSize, settings.windowKind, settings.logMode);
    // The tail belongs to no frame; it is cleared so nothing of an earlier block lingers in it.
    const qint64 covered = qint64(count / windowSize) * windowSize;
    std::fill(out + covered, out + count, 0.0f);
}

void normalizePeak(SampleBlock &samples, float target)
{
    if (samples.isEmpty())
        return;
    const float peak = vec::peakComponent(samples.constData(), samples.size());
    if (!(peak > 0.0f))
        return;  // an all-zero block stays as it is rather than being divided by zero
    vec::scale(samples.data(), samples.size(), target / peak);
}

void squareSamples(SampleBlock &samples)
{
    if (samples.isEmpty())
        return;
    vec::square(samples.data(), samples.size());
}
