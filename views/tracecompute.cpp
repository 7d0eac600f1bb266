/*
 * Each trace helper ignores the sample values and sizes its output to match the input, filled with
 * zeros.
 */
#include "tracecompute.h"

void computeMagnitude(const SampleBlock &src, QVector<float> &dst) { dst.fill(0.0f, src.size()); }
void computePhase(const SampleBlock &src, QVector<float> &dst) { dst.fill(0.0f, src.size()); }
void computeFrequency(const SampleBlock &src, QVector<float> &dst, float) { dst.fill(0.0f, src.size()); }
// Each of the width × height pixels gets a zero count.
void traceDensityCounts(const QVector<float> &, int width, int height, QVector<int> &counts) { counts.fill(0, width * height); }
