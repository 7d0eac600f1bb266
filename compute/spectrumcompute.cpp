/*
 * Derives the spectrum plot from frame data stored as consecutive frames of windowSize bins: the
 * current, mean or peak frame's values, a vertical scale from the data's extremes, one vertical
 * line per column, and pointer readings back from pixels. summarizeSpectrum computes the extremes
 * and the Mean/Peak values once, for spectrumRange and spectrumCurveValues to reuse; a Current
 * frame is copied again for each cursor position.
 */
#include "spectrumcompute.h"

#include "vectorops.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Truncation toward zero to int, saturating instead of overflowing (NaN gives the bottom row).
int truncToInt(double v, int nanValue)
{
    // nanValue lets callers choose where NaN lands: the plot's bottom for levels, column 0 for
    // positions.
    if (std::isnan(v))
        return nanValue;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

}  // namespace

// The range from the extremes of the frame data.
static SpectrumRange rangeOf(float smallest, float largest, bool logMode, int plotHeight)
{
    SpectrumRange range;
    // Linear mode measures from 0, log mode from the smallest value; either way the largest value
    // draws at 10% of the height, e.g. height 200 puts it at y 20.
    range.levelFloor = logMode ? smallest : 0.0f;
    const float span = largest - range.levelFloor;
    // Equal or NaN extremes, or a largest value not above 0 in linear mode, leave the range
    // invalid.
    if (!(largest > smallest) || !(span > 0.0f))
        return range;
    range.levelScale = plotHeight * 0.9 / double(span);
    range.valid = std::isfinite(range.levelScale) && range.levelScale > 0.0;
    return range;
}

SpectrumRange spectrumRange(const QVector<float> &frameData, bool logMode, int plotHeight)
{
    if (frameData.isEmpty())
        return SpectrumRange();
    float smallest = 0.0f;
    float largest = 0.0f;
    vec::minMax(frameData.constData(), frameData.size(), smallest, largest);
    return rangeOf(smallest, largest, logMode, plotHeight);
}

void summarizeSpectrum(const QVector<float> &frameData, int windowSize, SpectrumMode mode, SpectrumSummary &summary)
{
    summary.hasData = !frameData.isEmpty();
    summary.smallest = 0.0f;
    summary.largest = 0.0f;
    if (summary.hasData)
        vec::minMax(frameData.constData(), frameData.size(), summary.smallest, summary.largest);
    summary.mode = mode;
    // Current mode has no fixed values; its frame is read per cursor in spectrumCurveValues.
    summary.hasValues = mode != SpectrumMode::Current && spectrumValues(frameData, windowSize, mode, 0, summary.values);
}

SpectrumRange spectrumRange(const SpectrumSummary &summary, bool logMode, int plotHeight)
{
    if (!summary.hasData)
        return SpectrumRange();
    return rangeOf(summary.smallest, summary.largest, logMode, plotHeight);
}

const QVector<float> *spectrumCurveValues(const SpectrumSummary &summary, const QVector<float> &frameData,
                                          int windowSize, qint64 cursorSample, QVector<float> &buffer)
{
    if (summary.mode != SpectrumMode::Current)
        return summary.hasValues ? &summary.values : nullptr;
    // Current mode fills the caller's buffer; null when the cursor lies before the data or its
    // frame is cut short.
    return spectrumValues(frameData, windowSize, SpectrumMode::Current, cursorSample, buffer) ? &buffer : nullptr;
}

bool spectrumValues(const QVector<float> &frameData, int windowSize, SpectrumMode mode, qint64 cursorSample,
                    QVector<float> &values)
{
    if (windowSize <= 0)
        return false;
    const qint64 total = frameData.size();
    const float *data = frameData.constData();
    if (mode == SpectrumMode::Current) {
        if (cursorSample < 0)
            return false;
        // Rounds down to the start of the cursor's frame, e.g. W 512, sample 1300 gives 1024.
        const qint64 start = cursorSample - cursorSample % windowSize;
        if (start + windowSize > total)
            return false;
        values.resize(windowSize);
        std::copy_n(data + start, windowSize, values.data());
        return true;
    }

    // A trailing partial frame is left out of Mean and Peak.
    const qint64 frames = total / windowSize;
    values.fill(0.0f, windowSize);
    // With no whole frame the values stay at zero and still count as found.
    if (frames == 0)
        return true;
    float *s = values.data();
    if (mode == SpectrumMode::Mean) {
        const float n = float(frames);
        for (qint64 k = 0; k < frames; ++k)
            vec::addDivided(s, data + k * windowSize, windowSize, n);
    } else {
        // The true maximum of each bin: starting from the first frame rather than from 0 keeps
        // bins whose values are all below 0 dB where they are.
        std::copy_n(data, windowSize, s);
        for (qint64 k = 1; k < frames; ++k)
            vec::keepLarger(s, data + k * windowSize, windowSize);
    }
    return true;
}

double spectrumBinScale(int plotWidth, int windowSize, int zoomMode)
{
    if (zoomMode == 0 || windowSize <= 0)
        return 1.0;
    return double(plotWidth) / double(windowSize);
}

void spectrumLines(const QVector<float> &values, const SpectrumRange &range, double binScale, int zoomMode,
                   int plotHeight, QVector<QLine> &lines)
{
    lines.clear();
    if (!range.valid)
        return;
    const int count = values.size();
    lines.reserve(count);
    for (int b = 0; b < count; ++b) {
        const float above = values[b] - range.levelFloor;
        // Height above the floor in pixels, measured up from the bottom edge.
        const int y = truncToInt(plotHeight - double(above) * range.levelScale, plotHeight);
        if (zoomMode == 0) {
            lines.append(QLine(b, y, b, plotHeight));
            continue;
        }
        // Zoomed with no positive scale, bins draw no lines.
        if (!(binScale > 0.0))
            continue;
        const int x0 = truncToInt(double(float(b)) * binScale, 0);
        int added = 0;
        // A bin fills ceil(binScale) columns from x0, at least one; e.g. binScale 2.5 draws three
        // lines, at x0, x0+1 and x0+2.
        do {
            lines.append(QLine(x0 + added, y, x0 + added, plotHeight));
            ++added;
        } while (binScale > added);
    }
}

int spectrumBinAt(double x, double binScale, int binCount)
{
    if (!(binScale > 0.0) || !(x >= 0.0))
        return -1;
    // E.g. binScale 2.5, x 7 gives bin 2; a bin at or past binCount, or a negative or NaN x, gives
    // −1.
    const double bin = std::floor(x / binScale);
    return bin < double(binCount) ? int(bin) : -1;
}

double spectrumFrequencyAt(int x, double binScale, int windowSize, int sampleRate, int powFactor)
{
    if (windowSize <= 0)
        return 0.0;
    double bin = x / binScale;  // binScale 0: ±inf clamps to an edge, 0/0 reads as column 0
    // Clamping to 0..W keeps the result between −Fs/2 and +Fs/2 before the Pow division.
    bin = std::isnan(bin) ? 0.0 : std::min(double(windowSize), std::max(0.0, bin));
    const double divisor = powFactor != 0 ? powFactor : 1;
    return (bin * sampleRate / windowSize - sampleRate * 0.5) / divisor;
}

double spectrumLevelAt(int y, int plotHeight, const SpectrumRange &range, bool logMode)
{
    if (!range.valid)
        return 0.0;
    const int yc = std::min(plotHeight, std::max(0, y));
    // Inverts the drawing: pixels above the bottom divided by levelScale give the value above the
    // floor; linear values read as dB, 0 for values at or below 0.
    const double v = (plotHeight - yc) / range.levelScale;
    if (logMode)
        return v + range.levelFloor;
    return v > 0.0 ? 20.0 * std::log10(v) : 0.0;
}

double spectrumFrequencySpan(int x1, int x2, double binScale, int windowSize, int sampleRate)
{
    if (windowSize <= 0 || binScale == 0.0)
        return 0.0;
    return std::abs(double(x1) - double(x2)) / binScale * sampleRate / windowSize;
}
