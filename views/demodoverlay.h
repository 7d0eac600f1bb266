#pragma once

#include "spandemodulation.h"
#include "tracescale.h"

class QPainter;

// Over the detector's trace: the threshold, the decided levels and the symbols' boundaries of a
// demodulated span, and the span of one bit (highlight, none with no samples) shaded.
void paintDemodOverlay(QPainter &painter, const SpanDemodulation &span, const TraceScale &scale, const BitSpan &highlight);
