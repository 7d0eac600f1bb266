#pragma once

#include <QtGlobal>

// How a pointer position on the sonogram reads as frequency and sample.
struct SonoAxes
{
    int windowSize = 512;  // W
    int plotWidth = 0;     // Wp
    int sampleRate = 0;    // Fs
    int powFactor = 1;     // p
    int zoomMode = 0;
};

// Frequency in Hz relative to the centre at column x, divided by the Pow factor: column W/2
// (zoom off) is 0 Hz, column 0 is −Fs/2, before the division.
double sonoFrequencyAt(const SonoAxes &axes, int x);

// The column (fractional) showing frequency Hz relative to the centre: sonoFrequencyAt's inverse.
double sonoColumnOf(const SonoAxes &axes, double frequency);

// Hz between two columns, not divided by the Pow factor.
double sonoFrequencySpan(const SonoAxes &axes, int x1, int x2);

// First sample of the frame shown in pixel row y, counted from the block's start.
qint64 sonoSampleAtRow(qint64 firstRow, int y, int windowSize);

// Pixels per bin: Wp/W when the bins are spread over the plot, else 1.
double sonoBinScale(const SonoAxes &axes);

// A value carried by an int signal: truncated toward zero, clamped; NaN gives 0.
int truncToInt(double value);

// A 64-bit count carried by an int signal or drawn as a coordinate: clamped, not wrapped.
int clampToInt(qint64 value);
