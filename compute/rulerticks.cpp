#include "rulerticks.h"

#include <algorithm>
#include <cmath>

double roundRulerStep(double span, double pixels, double minSpacing)
{
    span = std::fabs(span);
    if (!(span > 0.0) || !std::isfinite(span) || !(pixels > 0.0) || !(minSpacing > 0.0))
        return 0.0;
    const double wanted = span / std::max(1.0, std::floor(pixels / minSpacing));
    const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double mantissa : {1.0, 2.0, 5.0, 10.0}) {
        // A relative tolerance keeps an exact 2 × 10^k from rounding up to 5 × 10^k.
        if (mantissa * decade >= wanted * (1.0 - 1e-9))
            return mantissa * decade;
    }
    return 10.0 * decade;
}

namespace {

struct Unit
{
    const char *name;
    double scale;
};

// Time labels that would read minutes and seconds: "5:20.7".
constexpr const char *kMinutesUnit = "m:s";

// The unit reads the span, but a value's own size moves it up: a block deep into a recording
// reads "320.7 s" (or "5:20.7"), never "320700 ms".
Unit unitFor(RulerQuantity quantity, double span, double largest)
{
    switch (quantity) {
    case RulerQuantity::Frequency:
        if (span >= 1e6)
            return {"MHz", 1e6};
        if (span >= 1e3)
            return {"kHz", 1e3};
        return {"Hz", 1.0};
    case RulerQuantity::Time:
        if (largest >= 60.0)
            return {kMinutesUnit, 1.0};
        if (span >= 1.0 || largest >= 1.0)
            return {"s", 1.0};
        if (span >= 1e-3 || largest >= 1e-3)
            return {"ms", 1e-3};
        return {"\u00b5s", 1e-6};
    case RulerQuantity::Decibel:
        return {"dB", 1.0};
    case RulerQuantity::Linear:
        break;
    }
    return {"", 1.0};
}

// Decimals that show a step of `step` units exactly (a 2.5 never occurs: steps are 1-2-5).
int decimalsFor(double step)
{
    if (step >= 1.0)
        return 0;
    return std::min(9, int(std::ceil(-std::log10(step) - 1e-9)));
}

// Minutes and seconds, the seconds two digits wide: "0:00", "5:20.7", "-1:05".
QString minutesLabel(double value, int decimals)
{
    const double unit = std::pow(10.0, decimals);
    // Rounded once as a whole, so that 59.96 s reads "1:00.0" rather than "0:60.0".
    const qint64 whole = qint64(std::llround(std::fabs(value) * unit));
    const qint64 perMinute = qint64(60.0 * unit);
    const qint64 minutes = whole / perMinute;
    const qint64 rest = whole % perMinute;
    const qint64 seconds = rest / qint64(unit);
    QString text = QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
    if (decimals > 0)
        text += QStringLiteral(".%1").arg(rest % qint64(unit), decimals, 10, QLatin1Char('0'));
    return whole != 0 && value < 0.0 ? QStringLiteral("-") + text : text;
}

// Steps of minutes-and-seconds rulers from 10 s up: whole parts of a minute or an hour.
double sexagesimalStep(double step)
{
    for (double s : {10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0})
        if (s >= step * (1.0 - 1e-9))
            return s;
    return std::ceil(step / 3600.0) * 3600.0;
}

QString label(double value, double scale, int decimals)
{
    double shown = value / scale;
    // A tick that sits on zero must not read "-0".
    if (std::fabs(shown) < 0.5 * std::pow(10.0, -decimals))
        shown = 0.0;
    return QString::number(shown, 'f', decimals);
}

} // namespace

RulerTicks chooseRulerTicks(double start, double end, double pixels, RulerQuantity quantity, double minSpacing)
{
    RulerTicks result;
    const double span = std::fabs(end - start);
    double step = roundRulerStep(span, pixels, minSpacing);
    if (step <= 0.0)
        return result;
    const Unit unit = unitFor(quantity, span, std::max(std::fabs(start), std::fabs(end)));
    const bool minutes = unit.name == kMinutesUnit;
    if (minutes && step >= 10.0)
        step = sexagesimalStep(span / std::max(1.0, std::floor(pixels / minSpacing)));
    const int decimals = decimalsFor(step / unit.scale);
    const double low = std::min(start, end);
    const double high = std::max(start, end);
    // Tick values are multiples of the step counted from zero, so they never drift.
    const double firstIndex = std::ceil(low / step - 1e-9);
    const double lastIndex = std::floor(high / step + 1e-9);
    result.first = firstIndex * step;
    result.step = step;
    result.unit = QString::fromUtf8(unit.name);
    if (lastIndex - firstIndex > 10000)
        return result;
    for (double i = firstIndex; i <= lastIndex; i += 1.0) {
        RulerTick tick;
        tick.value = i * step;
        tick.pixel = (tick.value - start) / (end - start) * pixels;
        tick.label = minutes ? minutesLabel(tick.value, decimals) : label(tick.value, unit.scale, decimals);
        result.ticks.append(tick);
    }
    return result;
}

RulerTicks axisTicks(const PlotAxis &axis, double offset, double visible, double minSpacing)
{
    if (!axis.valid || !(axis.length > 0.0) || !(axis.end != axis.start))
        return {};
    RulerTicks ticks =
        chooseRulerTicks(axis.start + offset, axis.end + offset, axis.length, axis.quantity, minSpacing);
    const double reach = axis.extent < 0.0 ? axis.length : std::min(axis.extent, axis.length);
    QVector<RulerTick> kept;
    for (RulerTick tick : ticks.ticks) {
        if (tick.pixel > reach + 1e-6)
            continue;
        tick.pixel += axis.origin;
        if (tick.pixel < -1e-6 || tick.pixel > visible + 1e-6)
            continue;
        kept.append(tick);
    }
    ticks.ticks = kept;
    return ticks;
}
