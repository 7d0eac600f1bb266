#pragma once

#include <QLine>
#include <QVector>

enum class SpectrumMode { Current = 0, Mean = 1, Peak = 2 };

// Vertical mapping of the spectrum plot, measured over the whole frame data.
struct SpectrumRange
{
    float levelFloor = 0.0f;   // value at the bottom edge: 0, or the smallest value with Log on
    double levelScale = 0.0;   // pixels per value unit: plotHeight·0.9 / (largest − levelFloor)
    bool valid = false;        // false when every value is equal: nothing is drawn, read-outs are 0
};

// largest = the greatest value of all frame data, levelFloor = 0 (Log off) or the smallest
// value (Log on), so the block's largest value sits 10 % of the height below the top. Frame
// data that is empty or whose values are all equal (or that leaves no positive span above the
// floor) gives an invalid range.
SpectrumRange spectrumRange(const QVector<float> &frameData, bool logMode, int plotHeight);

// s[0..W-1] for the mode; false when there is nothing to draw (Current on an incomplete frame).
// Current: the frame holding cursorSample. Mean: Σ_k frame_k[b] / n (each term divided as a
// float). Peak: the greatest value of each bin over the frames (not floored at 0, so dB values
// below 0 show as they are). With no whole frame Mean and Peak give 0 in every bin.
bool spectrumValues(const QVector<float> &frameData, int windowSize, SpectrumMode mode, qint64 cursorSample,
                    QVector<float> &values);

// What a spectrum picture takes from the whole frame data, apart from the plot's size, the zoom and
// the chosen frame: the extremes (for the range) and, in Mean and Peak mode, the values over all
// frames. It changes only with the frame data, the window size or the mode, so a widget keeps it
// across the redraws of a resize, a zoom or a grid change instead of going over every frame again.
struct SpectrumSummary
{
    bool hasData = false;    // false for empty frame data
    float smallest = 0.0f;   // extremes of all frame data, as spectrumRange measures them
    float largest = 0.0f;
    SpectrumMode mode = SpectrumMode::Current;
    bool hasValues = false;  // Mean and Peak: spectrumValues gave values (false for Current)
    QVector<float> values;
};

// Fills summary for the frame data, window size and mode; its storage is reused.
void summarizeSpectrum(const QVector<float> &frameData, int windowSize, SpectrumMode mode, SpectrumSummary &summary);

// spectrumRange of the frame data the summary was made from.
SpectrumRange spectrumRange(const SpectrumSummary &summary, bool logMode, int plotHeight);

// The values the curve shows: the summary's in Mean and Peak mode; in Current mode the frame holding
// cursorSample, copied into buffer. Null when there is nothing to draw (as spectrumValues' false).
const QVector<float> *spectrumCurveValues(const SpectrumSummary &summary, const QVector<float> &frameData,
                                          int windowSize, qint64 cursorSample, QVector<float> &buffer);

// Pixels per bin: plotWidth/W when zoomMode ≠ 0, else 1.
double spectrumBinScale(int plotWidth, int windowSize, int zoomMode);

// One vertical line per covered column, from the value down to plotHeight (a filled curve).
// zoomMode 0: bin b at column b. Otherwise bin b covers columns trunc(b·binScale) onward,
// max(1, ⌈binScale⌉) of them. No lines for an invalid range.
void spectrumLines(const QVector<float> &values, const SpectrumRange &range, double binScale, int zoomMode,
                   int plotHeight, QVector<QLine> &lines);

// The bin whose value the curve shows at column x (bin b from column b·binScale on); -1 where
// the curve has no bin.
int spectrumBinAt(double x, double binScale, int binCount);

// Read-outs: the frequency under column x in Hz (divided by powFactor), the level under row y
// (0 for an invalid range), and the frequency between two columns (not divided by powFactor).
double spectrumFrequencyAt(int x, double binScale, int windowSize, int sampleRate, int powFactor);
double spectrumLevelAt(int y, int plotHeight, const SpectrumRange &range, bool logMode);
double spectrumFrequencySpan(int x1, int x2, double binScale, int windowSize, int sampleRate);
