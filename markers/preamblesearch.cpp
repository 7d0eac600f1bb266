#include "preamblesearch.h"

void crossCorrelate(const SampleBlock &block, const SampleBlock &preamble, SampleBlock &result)
{
    result.fill(Complex32f{0.0f, 0.0f}, block.size() + preamble.size());
}
QVector<int> preamblePositions(const QVector<float> &, int) { return {}; }
QVector<int> findPreambles(const SampleBlock &, const SampleBlock &) { return {}; }
