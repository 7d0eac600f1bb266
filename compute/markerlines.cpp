#include "markerlines.h"

#include <QSet>
#include <algorithm>

namespace {

quint64 penKey(const MarkerLine &_line)
{
    return (quint64(_line.color) << 1) | (_line.selected ? 1u : 0u);
}

// Above this many pens in one place a set is quicker than looking through the ones seen.
constexpr int fewPens = 16;

} // namespace

void dropOverdrawnMarkerLines(QVector<MarkerLine> &_lines)
{
    const int n = _lines.size();
    QVector<quint64> seen;
    seen.reserve(fewPens);
    QSet<quint64> manySeen;
    int runCoordinate = 0;
    // Walk backwards, writing kept lines from the end, so that a line is kept exactly when no
    // later line of its run has the same pen.
    int write = n;
    for (int k = n - 1; k >= 0; --k) {
        // The line after this one may already be overwritten by a kept line: compare with the
        // place it had, remembered.
        const int coordinate = _lines.at(k).coordinate;
        if (k == n - 1 || coordinate != runCoordinate) {
            seen.clear();
            manySeen.clear();
            runCoordinate = coordinate;
        }
        const quint64 key = penKey(_lines.at(k));
        bool already = false;
        if (manySeen.isEmpty()) {
            already = std::find(seen.cbegin(), seen.cend(), key) != seen.cend();
            if (!already) {
                if (seen.size() < fewPens) {
                    seen.append(key);
                } else {
                    manySeen = QSet<quint64>(seen.cbegin(), seen.cend());
                    manySeen.insert(key);
                }
            }
        } else {
            already = manySeen.contains(key);
            if (!already)
                manySeen.insert(key);
        }
        if (!already)
            _lines[--write] = _lines.at(k);
    }
    _lines.remove(0, write);
}
