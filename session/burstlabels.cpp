/*
 * Keeps one label per burst beside the bursts' kinds. Labelling a kind writes the trimmed text
 * into every burst of that kind; labelling a burst writes only its own slot. Both check the label
 * first, and give any refusal through the optional reason pointer.
 */
#include "burstlabels.h"

namespace {

bool refuse(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

BurstLabels::BurstLabels(const QVector<int> &kinds)
    : kinds_(kinds)
    , labels_(kinds.size())
{
}

QString labelRefusal(const QString &label)
{
    return label.trimmed().isEmpty() ? QStringLiteral("a label needs at least one character other than a space") : QString();
}

bool BurstLabels::labelKind(int kind, const QString &label, QString *reason)
{
    const QString refusal = labelRefusal(label);
    if (!refusal.isEmpty())
        return refuse(reason, refusal);
    // Kind 0 means no kind, so it cannot be labelled even though bursts carry it.
    if (kind <= 0 || !kinds_.contains(kind))
        return refuse(reason, QStringLiteral("no burst is of kind %1").arg(kind));
    const QString trimmed = label.trimmed();
    for (int i = 0; i < kinds_.size(); ++i)
        if (kinds_[i] == kind)
            labels_[i] = trimmed;
    return true;
}

bool BurstLabels::labelBurst(int burst, const QString &label, QString *reason)
{
    const QString refusal = labelRefusal(label);
    if (!refusal.isEmpty())
        return refuse(reason, refusal);
    // The message counts bursts from 1, so index 0 is reported as burst 1.
    if (burst < 0 || burst >= labels_.size())
        return refuse(reason, QStringLiteral("there is no burst %1").arg(burst + 1));
    labels_[burst] = label.trimmed();
    return true;
}

void BurstLabels::removeLabel(int burst)
{
    if (burst >= 0 && burst < labels_.size())
        labels_[burst].clear();
}
