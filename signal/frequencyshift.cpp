/*
 * Defines shiftFrequency, declared in frequencyshift.h, for Complex32f sample blocks.
 */
#include "frequencyshift.h"

void shiftFrequency(Complex32f *samples, qint64 count, float relativeFrequency, float phase)
{
    Q_UNUSED(samples)
    Q_UNUSED(count)
    Q_UNUSED(relativeFrequency)
    Q_UNUSED(phase)
}
