#pragma once

#include <QLine>
#include <QVector>

enum class SpectrumMode { Current = 0, Mean = 1, Peak = 2 };

// Vertical mapping of the spectrum plot, measured over the whole frame data.
struct SpectrumRange
{
    float levelFloor = 0.0f;   // value at the bottom edge: 0, or the smallest value with Log on
    double levelScale = 0.0;   // pixels per value unit
    bool valid = false;        // false when every value is equal: nothing is drawn, read-outs are 0
};

SpectrumRange spectrumRange(const QVector<float> &frameData, bool logMode, int plotHeight);

// s[0..W-1] for the mode; false when there is nothing to draw (Current on an incomplete frame).
bool spectrumValues(const QVector<float> &frameData, int windowSize, SpectrumMode mode, qint64 cursorSample,
                    QVector<float> &values);

double spectrumBinScale(int plotWidth, int windowSize, int zoomMode);

// One vertical line per covered column, from the value down to plotHeight (a filled curve).
void spectrumLines(const QVector<float> &values, const SpectrumRange &range, double binScale, int zoomMode,
                   int plotHeight, QVector<QLine> &lines);

double spectrumFrequencyAt(int x, double binScale, int windowSize, int sampleRate, int powFactor);
double spectrumLevelAt(int y, int plotHeight, const SpectrumRange &range, bool logMode);
double spectrumFrequencySpan(int x1, int x2, double binScale, int windowSize, int sampleRate);
