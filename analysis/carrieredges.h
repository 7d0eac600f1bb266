#pragma once

#include <cstddef>
#include <vector>

// The ends of a constant-envelope carrier placed where its envelope steps up from the noise
// around it and down again. A floor a third of the way up lets a weak carrier's noise through
// (the noise's envelope hovers near it) and lengthens the first and last runs by the margin of
// noise read around the burst; the step lies where the running sum of the envelope less the
// middle between the two levels (the carrier's within the mask, the noise's outside it) is
// lowest from each end, searched up to the end of the first stretch of carrier at least
// shortestStretch long (and back from the beginning of the last one), so that noise's brief
// excursions across the middle do not count. The mask (1: carrier) is changed in place before the first and after the last stretch
// only; with fewer than minimumNoise samples of noise at an end, that end stays as it was.
void placeCarrierEdges(const std::vector<float> &envelope, std::vector<char> &mask, size_t shortestStretch,
                       size_t minimumNoise = 16);
