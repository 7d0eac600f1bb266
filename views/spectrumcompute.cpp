/*
 * Every spectrum helper ignores its inputs and returns a fixed result, so nothing gets drawn and
 * each read-out is zero.
 */
#include "spectrumcompute.h"

SpectrumRange spectrumRange(const QVector<float> &, bool, int) { return {}; }
// Always false and leaves values unchanged, so a caller has no curve to draw.
bool spectrumValues(const QVector<float> &, int, SpectrumMode, qint64, QVector<float> &) { return false; }
double spectrumBinScale(int, int, int) { return 1.0; }
void spectrumLines(const QVector<float> &, const SpectrumRange &, double, int, int, QVector<QLine> &lines) { lines.clear(); }
double spectrumFrequencyAt(int, double, int, int, int) { return 0.0; }
double spectrumLevelAt(int, int, const SpectrumRange &, bool) { return 0.0; }
double spectrumFrequencySpan(int, int, double, int, int) { return 0.0; }
