#pragma once

#include "complexsample.h"

#include <vector>

// A burst's samples made ready for demodulation: its centre moved to 0 Hz and the noise beyond its
// band thinned by a moving mean about as long as one cycle of its bandwidth (at most 64 samples).
// An unknown offset or bandwidth (NaN) leaves that step out.
void toBaseband(std::vector<Complex32f> &samples, double offsetHz, double bandwidthHz, double sampleRate);
