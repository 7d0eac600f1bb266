#pragma once

#include "complexsample.h"

#include <QVector>

// R[n] = Σ_k x[k]·conj(q[k + n − K]), n = 0 .. K + L − 1 (K = block, L = preamble length, q = 0
// outside 0 .. L−1): lag n − K from −K to L − 1. A preamble starting at block index p peaks at
// n = K − p. Computed with one pair of FFTs of a size ≥ K + L; result gets K + L entries (all 0
// when either input is empty).
// Returns false, with result empty, when K + L values are more than one vector can hold.
bool crossCorrelate(const SampleBlock &block, const SampleBlock &preamble, SampleBlock &result);

// Whether a block and a preamble of these lengths can be correlated at all.
bool correlationFits(qint64 blockLength, qint64 preambleLength);

// Block positions where a preamble starts, from the correlation magnitudes (K + L values):
// candidates are the indices whose magnitude is strictly above 5 × the mean; a single candidate
// n gives K − n as it is (negative when the peak lies past n = K); several are grouped (a gap of
// more than 1000 indices starts a new group), each group's strongest index (the first on a tie)
// gives K − n limited to 0 from below, and the positions come in ascending order.
QVector<int> preamblePositions(const QVector<float> &magnitudes, int blockLength);

// Both steps in one: correlate, take magnitudes, find the positions (empty when either input is).
QVector<int> findPreambles(const SampleBlock &block, const SampleBlock &preamble);

// The magnitudes of a correlation (or any complex vector), resized to match.
void correlationMagnitudes(const SampleBlock &correlation, QVector<float> &magnitudes);
