#pragma once

#include "complexsample.h"

// Multiplies sample k by e^(-2πi·(f·k) + i·phase), moving a component at relative frequency f
// (cycles per sample) to 0 Hz. f is periodic: any f is reduced modulo 1.
void shiftFrequency(Complex32f *samples, qint64 count, float relativeFrequency, float phase = 0.0f);
