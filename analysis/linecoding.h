#pragma once

#include "levelruns.h"

#include <QString>
#include <limits>
#include <string>
#include <vector>

// How the bits of a keyed burst are laid into its levels, recognised from the durations of its
// runs and decoded:
// - nrz: every run a whole number of symbols, one bit per symbol at the run's level;
// - manchester: runs of a half and a whole symbol, a transition in the middle of every symbol;
//   a rise (low then high) is 1;
// - pwm: pulses of two widths, with a fixed gap, a fixed period, or gaps of the same two widths
//   (not Manchester); a short pulse is 1;
// - ppm: pulses of one width, gaps of two; a long gap is 1.
// A gap far longer than the rest (eight times the median gap), or no carrier at all, ends a row.
enum class LineCoding { None, Nrz, Manchester, Pwm, Ppm };

// nrz, manchester, pwm, ppm; empty for None.
QString lineCodingName(LineCoding coding);
// The coding a name gives; None for an unknown name.
LineCoding lineCodingNamed(const QString &name);

// Where one decoded bit lies: its first sample and length, counted from the first run's start.
struct BitSpan
{
    qint64 start = 0;
    qint64 samples = 0;
};

struct LineDecoding
{
    static constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    LineCoding coding = LineCoding::None;
    double symbol = unknown;       // nrz and manchester: the symbol's length in samples
    double shortWidth = unknown;   // pwm: the pulses', ppm: the gaps' two widths, in samples
    double longWidth = unknown;
    std::vector<std::string> rows; // each of '0' and '1'
    std::vector<std::vector<BitSpan>> spans;  // one per bit of each row
};

// The coding of runs recognised and their bits decoded; coding and symbol (samples), when given,
// are used as they are. None with no rows when the runs fit no coding or hold fewer than two
// symbols.
LineDecoding decodeLines(const std::vector<LevelRun> &runs, LineCoding coding = LineCoding::None,
                         double symbol = LineDecoding::unknown);

// A row of bits in hexadecimal, padded with zeros at its end to whole digits.
std::string bitsToHex(const std::string &bits);
