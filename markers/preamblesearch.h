#pragma once

#include "complexsample.h"

#include <QVector>

// R[n] = Σ_k x[k]·conj(q[k + n − K]), n = 0 .. K + L − 1 (K = block, L = preamble length).
void crossCorrelate(const SampleBlock &block, const SampleBlock &preamble, SampleBlock &result);

// Block positions where a preamble starts, from the correlation magnitudes (K + L values).
QVector<int> preamblePositions(const QVector<float> &magnitudes, int blockLength);

// Both steps in one: correlate, take magnitudes, find the positions.
QVector<int> findPreambles(const SampleBlock &block, const SampleBlock &preamble);
