#pragma once

#include <QString>
#include <QVector>

// What a ruler measures; each has its own family of units.
enum class RulerQuantity { Frequency, Time, Decibel, Linear };

// How one edge of a plot reads: widget pixel `origin` stands for `start`, pixel origin + length
// for `end`, linearly in between. A ruler draws only where the axis is valid.
struct PlotAxis
{
    bool valid = false;
    RulerQuantity quantity = RulerQuantity::Linear;
    double start = 0.0;
    double end = 0.0;
    double origin = 0.0;
    double length = 0.0;
    double extent = -1.0;  // pixels past the origin the values reach (-1: the whole length)

    double pixelOf(double value) const { return origin + (value - start) / (end - start) * length; }
};

struct RulerTick
{
    double value = 0.0;   // in the quantity's base unit (Hz, s, dB, plain)
    double pixel = 0.0;   // along the ruler, in the plot's widget coordinates
    QString label;        // in `unit`, without the unit's name
};

struct RulerTicks
{
    double first = 0.0;   // first tick's value, base unit
    double step = 0.0;    // between ticks, base unit: 1, 2 or 5 × 10^k
    QString unit;         // "Hz", "kHz", "MHz", "µs", "ms", "s", "m:s", "dB" or empty
    QVector<RulerTick> ticks;
};

// The round step (1-2-5 × 10^k) closest above span / (pixels / minSpacing); 0 for an empty or
// non-finite span.
double roundRulerStep(double span, double pixels, double minSpacing);

// Ticks at every multiple of the round step within [start, end] (either order), placed along
// `pixels` pixels from the start's pixel 0, at least about `minSpacing` pixels apart. The unit
// follows the span: Hz below 1 kHz of span, kHz below 1 MHz, MHz above; dB for levels; none for
// linear values. Times read µs below 1 ms, ms below 1 s, s above, but move up a unit where the
// values reach 1 ms or 1 s, and read minutes and seconds ("m:s", labels "5:20.7", steps of 10 s
// and more in whole parts of a minute or an hour) where they reach 60 s. Labels carry the
// decimals the step needs.
RulerTicks chooseRulerTicks(double start, double end, double pixels, RulerQuantity quantity, double minSpacing);

// The ticks of an axis, shifted by `offset` (base unit) and cut to the pixels the values reach
// and the `visible` pixels of the ruler.
RulerTicks axisTicks(const PlotAxis &axis, double offset, double visible, double minSpacing);
