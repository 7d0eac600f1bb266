/*
 * Turns a sample count into milliseconds text; for example, 441 samples at 44100 gives 10.0.
 */
#include "readoutformat.h"

QString formatMilliseconds(qint64 samples, qint64 sampleRate)
{
    if (sampleRate <= 0)
        return QString();
    return QString::number(static_cast<double>(samples * 1000) / static_cast<double>(sampleRate), 'f', 1);
}
