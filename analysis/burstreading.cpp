/*
 * Demodulates every burst with default settings via demodulateEveryBurst, copying its failure
 * reason out only when the caller gave somewhere to put it.
 */
#include "burstreading.h"

#include "scandemodulation.h"

bool demodulateBursts(const Recording &recording, const QVector<Burst> &bursts, QVector<Demodulation> &results,
                      QString *reason)
{
    QString why;
    if (demodulateEveryBurst(recording, bursts, DemodSettings(), false, nullptr, results, &why))
        return true;
    if (reason)
        *reason = why;
    return false;
}
