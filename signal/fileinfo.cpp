/*
 * Turns a recording's numbers into the text of the Ts, Fs and RF read-outs. The duration is the
 * sample count over the rate, truncated to milliseconds. The RF value is rounded to whole hertz,
 * scaled to the largest unit it reaches, and given the fewest decimals, from three up, that still
 * show every hertz.
 */
#include "fileinfo.h"

#include <QTime>
#include <algorithm>
#include <cmath>

QString recordingDurationText(qint64 sampleCount, qint64 sampleRate)
{
    if (sampleRate <= 0)
        return QString();
    constexpr qint64 msPerDay = 24 * 60 * 60 * 1000;
    // Whole milliseconds, truncated; kept in 64 bits so that recordings of weeks wrap like a clock
    // instead of overflowing.
    const qint64 ms = qint64(double(sampleCount) / double(sampleRate) * 1000.0);
    return QTime(0, 0).addMSecs(int(ms % msPerDay)).toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString sampleRateText(qint64 sampleRate)
{
    return QStringLiteral("%1 Hz").arg(sampleRate);
}

QString radioFrequencyText(double hz)
{
    struct Unit
    {
        double scale;
        int digits;  // decimals that reach one hertz
        const char *name;
    };
    static const Unit units[] = {{1e9, 9, "GHz"}, {1e6, 6, "MHz"}, {1e3, 3, "kHz"}, {1.0, 0, "Hz"}};
    const double magnitude = std::fabs(hz);
    // Magnitudes below 1 Hz, zero included, match no unit in the loop and stay in hertz.
    const Unit *unit = &units[3];
    for (const Unit &u : units) {
        if (magnitude >= u.scale) {
            unit = &u;
            break;
        }
    }
    const double wholeHz = std::round(hz);
    int decimals = std::min(3, unit->digits);
    // For 433920123 Hz in MHz: 3 decimals give 433920000, off by 123; 4 give 433920100, off by 23;
    // 5 give 433920120, off by 3; 6 is the unit's limit, so the text is "433.920123 MHz".
    while (decimals < unit->digits
           && std::fabs(std::round(wholeHz / unit->scale * std::pow(10.0, decimals)) * unit->scale
                        / std::pow(10.0, decimals) - wholeHz) >= 0.5)
        ++decimals;
    return QStringLiteral("%1 %2").arg(QString::number(wholeHz / unit->scale, 'f', decimals), QLatin1String(unit->name));
}
