// The quality tools' Markdown tables: shares in per cent, rows of cells, sums over chosen cells.
#pragma once

#include <QString>
#include <QStringList>

namespace quality {

// One decimal, "-" where nothing was counted.
inline QString percent(int part, int whole)
{
    return whole > 0 ? QString::number(100.0 * part / whole, 'f', 1) : QStringLiteral("-");
}

inline QString tableRow(const QStringList &cells)
{
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// The tallies of the cells (a map of cell to tally) that take accepts, added up.
template <typename Tally, typename Cells, typename Take>
Tally sumOf(const Cells &cells, Take take)
{
    Tally total;
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
        if (take(it.key()))
            total.add(it.value());
    return total;
}

} // namespace quality
