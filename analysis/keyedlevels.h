#pragma once

#include "levelruns.h"
#include "smoothedsignals.h"

#include <QtGlobal>

// The decided levels of one burst's samples (at 0 Hz or near it, with their smoothings in burst)
// by its class; smoothing is the length of the moving mean that takes the noise off the decided
// signal, in samples. No runs when the signal does not show two levels clearly apart.

// The envelope against a threshold midway between the on and off levels, both followed through
// the burst so that a slow fade does not move the threshold off the middle: over follow samples
// (several symbols' time; 0: 32 smoothing lengths, at least 64).
KeyedLevels ookLevels(SmoothedSignals &burst, int smoothing, double follow = 0.0);

// The instantaneous frequency (the argument of x[n]·conj(x[n-1])) against the middle of the two
// tones, where a carrier is present; deviationHz at sampleRate.
KeyedLevels fskLevels(SmoothedSignals &burst, int smoothing, double sampleRate);

// The phase against the burst's own carrier (its frequency from the signal squared, its phase
// followed block by block), where a carrier is present; the first phase of the burst is level 1.
KeyedLevels pskLevels(SmoothedSignals &burst, int smoothing);
