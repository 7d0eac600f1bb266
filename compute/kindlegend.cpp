/*
 * Groups bursts by positive kind, counting them and tallying each kind's labels. It then gives
 * each kind the label with the highest tally, with the label met first winning ties.
 */
#include "kindlegend.h"

#include "kindcolours.h"

#include <QHash>
#include <QMap>

QVector<KindLegendEntry> kindLegend(const QVector<int> &kinds, const QVector<QString> &labels)
{
    // QMap keeps kinds ascending, so the legend comes out in kind order.
    QMap<int, KindLegendEntry> entries;
    QMap<int, QHash<QString, int>> labelCounts;
    QMap<int, QVector<QString>> labelOrder;  // each kind's labels as first met, for ties
    for (int i = 0; i < kinds.size(); ++i) {
        const int kind = kinds[i];
        if (kind <= 0)
            continue;
        KindLegendEntry &entry = entries[kind];
        entry.kind = kind;
        entry.colour = kindColour(kind, 0);
        ++entry.count;
        // value(i) gives an empty string when labels is shorter than kinds, so such bursts are
        // counted but carry no label.
        const QString label = labels.value(i);
        if (label.isEmpty())
            continue;
        if (labelCounts[kind][label]++ == 0)
            labelOrder[kind].append(label);
    }
    QVector<KindLegendEntry> legend;
    legend.reserve(entries.size());
    for (KindLegendEntry entry : qAsConst(entries)) {
        int best = 0;
        for (const QString &label : labelOrder.value(entry.kind)) {
            const int count = labelCounts[entry.kind].value(label);
            // The strict > keeps the earlier label on equal counts: "a", "b", "a", "b" yields "a".
            if (count > best) {
                best = count;
                entry.label = label;
            }
        }
        legend.append(entry);
    }
    return legend;
}
