#pragma once

#include <QRgb>
#include <QString>
#include <QVector>

// One line of the legend of the kinds: the kind, its colour, how many bursts it has, and the
// label most of them carry (empty when none is labelled).
struct KindLegendEntry
{
    int kind = 0;
    QRgb colour = 0;
    int count = 0;
    QString label;
};

// The kinds of these bursts (kinds[i] and labels[i] of burst i; 0 is no kind), by number; the
// most frequent label of a kind wins, the first of equals; bursts without a kind are left out.
QVector<KindLegendEntry> kindLegend(const QVector<int> &kinds, const QVector<QString> &labels);
