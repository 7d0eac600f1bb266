#pragma once

#include "burst.h"
#include "burstannotations.h"
#include "clifailure.h"
#include "demodulation.h"
#include "recording.h"

#include <QMap>
#include <QString>
#include <QVector>

// What grouping adds to each burst of a listing.
struct KindOfBurst
{
    int kind = 0;
    QString label;      // the kind's label, empty while it has none
    Demodulation bits;
};

// Each burst's kind, from its measurements and its bits, and the label given to its kind.
bool kindsOf(const Recording &recording, const QVector<Burst> &bursts, const QMap<int, QString> &labels,
             QVector<KindOfBurst> &kinds, CliFailure &failure);

// The bursts with their kinds, labels and bits (as far as kinds reaches).
QVector<AnnotatedBurst> annotatedBursts(const QVector<Burst> &bursts, const QVector<KindOfBurst> &kinds);
