#pragma once

#include "complexsample.h"
#include "rulerticks.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// What lies under the pointer in a view, each part where the view has it.
struct PointerValues
{
    std::optional<qint64> sample;     // counted from the start of the recording
    std::optional<double> frequency;  // Hz, relative to the centre, as the read-outs
    std::optional<double> level;      // dB
};

// The value a plot axis gives a pixel: the inverse of PlotAxis::pixelOf.
double axisValueAt(const PlotAxis &axis, double pixel);

// A value of frame data (or of a curve made of it) in dB: as it is with Log, else a magnitude
// given as 20·log10; none for a value with no level.
std::optional<double> levelOfValue(double value, bool logMode);

// The sonogram's frame data at a pixel: frame firstFrame + row, the bin the column falls in when
// the width spans windowSize bins; none outside the frames. Frame data in dB when logMode, else
// magnitudes, which are given in dB.
std::optional<double> frameLevelAt(const QVector<float> &frameData, int windowSize, bool logMode, qint64 frame,
                                   double columnFraction);

// The level of one sample, 20·log10 |s|; none for a silent sample.
std::optional<double> sampleLevel(const Complex32f &sample);

// "T 2000.5 ms   F -1500 Hz   L -23.4 dB", in the C locale, each part only where it is known.
QString pointerText(const PointerValues &values, qint64 sampleRate);
