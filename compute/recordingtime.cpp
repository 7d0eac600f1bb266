/*
 * Formats a time in seconds for reading on screen.
 */
#include "recordingtime.h"

#include <cmath>

QString recordingTimeText(double seconds)
{
    if (!std::isfinite(seconds))
        return QString();
    // Rounded once to whole milliseconds, so that 59.9996 s reads "1:00.000".
    const qint64 ms = qint64(std::llround(std::fabs(seconds) * 1000.0));
    // The sign is dropped when the rounded value is zero, so −0.0004 s reads "0.000 s".
    const QString sign = ms != 0 && seconds < 0.0 ? QStringLiteral("-") : QString();
    if (ms < 60000)
        return sign + QStringLiteral("%1.%2 s").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
    // Example: 320.7124 s rounds to 320712 ms, which splits into 5, 20 and 712 and reads
    // "5:20.712".
    return sign + QStringLiteral("%1:%2.%3")
                      .arg(ms / 60000)
                      .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
                      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}
