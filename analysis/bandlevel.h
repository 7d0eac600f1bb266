#pragma once

#include <QtGlobal>

// The level the whole band moves by from frame to frame, apart from what each bin holds: a
// receiver's gain control stepping, a noise floor drifting, and the noise an 8-bit receiver
// loses while a strong pulse fills its converter. Each bin's floor is kept relative to it, so a
// floor estimated over half a second still fits the frame at hand. A frame's is the quarter
// quantile of its levels over its bins, which bursts filling up to most of the band leave alone.
// near: the frame before's, where it is found quickest.
int bandLevel(const quint8 *levels, int bins, int near = 128);
