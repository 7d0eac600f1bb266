#include "fileinfo.h"

#include <QTime>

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
