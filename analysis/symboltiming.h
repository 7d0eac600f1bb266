#pragma once

#include <QtGlobal>
#include <limits>
#include <vector>

// The timing of a keyed signal from its transitions: the times a two-level signal (an envelope,
// a frequency, a phase) crosses the middle between its levels.

// The times v crosses threshold, with hysteresis: a crossing counts once v has gone past
// threshold ± hysteresis, and lies where v crosses threshold itself (interpolated between
// samples). In samples from v's first.
std::vector<double> crossingTimes(const std::vector<float> &v, float threshold, float hysteresis);

struct SymbolTiming
{
    double element = std::numeric_limits<double>::quiet_NaN();  // the shortest interval that recurs, in samples
    double symbol = std::numeric_limits<double>::quiet_NaN();   // the period the transitions keep, in samples
};

// The element is the mean of the intervals between transitions near the tenth percentile of
// their lengths (a rare glitch of noise does not count). The symbol period is the one near the
// element on whose grid the transitions fall (their phases against it agree: keying at a symbol
// rate), fitted by least squares over all of them; where the transitions keep no such grid
// (pulse widths in a ratio such as 1 : 1.8) it stays unknown.
SymbolTiming symbolTiming(const std::vector<double> &crossings);
