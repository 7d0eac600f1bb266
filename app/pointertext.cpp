/*
 * Pure helpers that turn plot pixels into values and values into dB, then assemble the pointer
 * text. No widget is touched, and every level that cannot be computed comes back as nullopt.
 */
#include "pointertext.h"

#include "readoutformat.h"

#include <cmath>

double axisValueAt(const PlotAxis &axis, double pixel)
{
    return axis.start + (pixel - axis.origin) / axis.length * (axis.end - axis.start);
}

std::optional<double> frameLevelAt(const QVector<float> &frameData, int windowSize, bool logMode, qint64 frame,
                                   double columnFraction)
{
    // Whole frames are counted by integer division, so a trailing partial frame is never read. The
    // negated test also rejects a NaN fraction.
    if (windowSize <= 0 || frame < 0 || frame >= frameData.size() / windowSize || !(columnFraction >= 0.0)
        || columnFraction >= 1.0)
        return std::nullopt;
    // With a fraction of 0.3 and a window of 512, bin 153 is read at frame × 512 + 153.
    const int bin = int(columnFraction * windowSize);
    return levelOfValue(frameData[int(frame * windowSize + bin)], logMode);
}

std::optional<double> levelOfValue(double value, bool logMode)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (logMode)
        return value;
    // A zero or negative magnitude has no logarithm; 0.1 gives −20 dB.
    if (!(value > 0.0))
        return std::nullopt;
    return 20.0 * std::log10(value);
}

std::optional<double> sampleLevel(const Complex32f &sample)
{
    // A sample of 3 + 4i has magnitude 5, about 14.0 dB.
    const double magnitude = std::hypot(double(sample.re), double(sample.im));
    if (!(magnitude > 0.0) || !std::isfinite(magnitude))
        return std::nullopt;
    return 20.0 * std::log10(magnitude);
}

QString pointerText(const PointerValues &values, qint64 sampleRate)
{
    QStringList parts;
    if (values.sample && sampleRate > 0)
        parts << QStringLiteral("T %1 ms").arg(formatMilliseconds(*values.sample, sampleRate));
    if (values.frequency && std::isfinite(*values.frequency))
        parts << QStringLiteral("F %1 Hz").arg(QString::number(*values.frequency, 'f', 0));
    if (values.level)
        parts << QStringLiteral("L %1 dB").arg(QString::number(*values.level, 'f', 1));
    return parts.join(QStringLiteral("   "));
}
