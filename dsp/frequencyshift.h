#pragma once

#include "complexsample.h"

// Multiplies sample k by e^(−2πi·f·k + i·phase), moving a component at relative frequency f
// (cycles per sample) to 0 Hz. A digital shift is periodic in f, so any f (also |f| ≥ 1) is
// reduced modulo 1. The phase of every sample comes from k exactly (re-anchored every few
// hundred samples in extended precision), so it does not drift over long blocks.
void shiftFrequency(Complex32f *samples, qint64 count, float relativeFrequency, float phase = 0.0f);
