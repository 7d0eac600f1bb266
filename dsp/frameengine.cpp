#include "frameengine.h"

void computeFrameData(const SampleBlock &block, QVector<float> &frameData, const FrameSettings &settings)
{
    if (block.isEmpty())
        return;
    frameData.fill(0.0f, block.size());
    Q_UNUSED(settings)
}

void transformFrames(const SampleBlock &, QVector<float> &, int, WindowKind) {}
void normalizePeak(SampleBlock &, float) {}
void squareSamples(SampleBlock &) {}
void applyWindow(Complex32f *, int, WindowKind) {}
void swapFrameHalves(QVector<float> &, int) {}
void toDecibels(QVector<float> &) {}
