#pragma once

#include <QtGlobal>
#include <limits>
#include <vector>

// The timing of a keyed signal from the lengths of its runs: the stretches between successive
// crossings of a two-level signal (an envelope, a frequency, a phase) through the middle
// between its levels.

// The runs of v between crossings of threshold, with hysteresis: a crossing counts once v has
// gone past threshold ± hysteresis, and lies where v crosses threshold itself (interpolated
// between samples). The runs cut by the ends of v are left out.
std::vector<double> runLengths(const std::vector<float> &v, float threshold, float hysteresis);

struct SymbolTiming
{
    double element = std::numeric_limits<double>::quiet_NaN();  // the shortest run that recurs, in samples
    double symbol = std::numeric_limits<double>::quiet_NaN();   // the period every run is a multiple of
};

// The element is the mean of the runs near the tenth percentile of the lengths (a rare glitch
// of noise does not count). When nearly every run is a whole multiple of it (up to 16), the
// symbol is the least-squares period of those multiples; otherwise (pulse widths in a ratio such
// as 1 : 1.8) it stays unknown.
SymbolTiming symbolTiming(std::vector<double> runs);
