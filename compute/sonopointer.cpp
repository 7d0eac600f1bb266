/*
 * Converts sonogram pointer positions to frequency, column and sample values, and narrows wide
 * numbers to int by clamping.
 */
#include "sonopointer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

double sonoFrequencyAt(const SonoAxes &axes, int x)
{
    const double fs = axes.sampleRate;
    const double column = std::max(0, x);
    double frequency;
    // Zoom off: each column is one bin of Fs/W Hz, capped at column W; e.g. Fs 48000, W 512, x 256
    // gives 256·93.75 − 24000 = 0 Hz.
    if (axes.zoomMode == 0)
        frequency = std::min<double>(axes.windowSize, column) * (fs / axes.windowSize) - fs * 0.5;
    else
        frequency = fs / axes.plotWidth * column - fs * 0.5;
    return frequency / axes.powFactor;
}

double sonoColumnOf(const SonoAxes &axes, double frequency)
{
    const double fs = axes.sampleRate;
    const double span = axes.zoomMode == 0 ? axes.windowSize : axes.plotWidth;
    // Undoes sonoFrequencyAt, without its cap at column W.
    return (frequency * axes.powFactor + fs * 0.5) * span / fs;
}

double sonoBinScale(const SonoAxes &axes)
{
    return axes.zoomMode != 0 ? double(axes.plotWidth) / axes.windowSize : 1.0;
}

double sonoFrequencySpan(const SonoAxes &axes, int x1, int x2)
{
    return std::abs(x1 - x2) / sonoBinScale(axes) * (double(axes.sampleRate) / axes.windowSize);
}

qint64 sonoSampleAtRow(qint64 firstRow, int y, int windowSize)
{
    return (firstRow + y) * windowSize;
}

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

int truncToInt(double value)
{
    // NaN is the only value unequal to itself, so it returns 0 here before any conversion.
    if (!(value == value))
        return 0;
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(value);
}
