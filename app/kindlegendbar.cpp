/*
 * Draws the kind legend in one row and sizes itself to fit it. setEntries stores the entries, puts
 * all of them in the tool tip one per line, and resizes the bar. Geometry is recomputed from the
 * font on every call. entryLeft sums the widths and gaps of the entries before i, and entryWidth
 * adds a swatch as tall as a text line to the advance of the entry's text. paintEvent walks the
 * same widths, so swatchRect and sizeHint agree with what is drawn.
 */
#include "kindlegendbar.h"

#include "visibletext.h"

#include <QPainter>

namespace {

constexpr int gap = 12;  // between entries
constexpr int margin = 3;

}  // namespace

KindLegendBar::KindLegendBar(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void KindLegendBar::setEntries(const QVector<KindLegendEntry> &_entries)
{
    shown = _entries;
    QStringList tip;
    for (const KindLegendEntry &entry : qAsConst(shown))
        tip.append(entryText(entry));
    setToolTip(tip.join(QLatin1Char('\n')));
    // updateGeometry tells a managing layout that the hint changed; resize also fits the bar when
    // no layout manages it.
    updateGeometry();
    resize(sizeHint());
    update();
}

QString KindLegendBar::entryText(const KindLegendEntry &_entry)
{
    const QString count = QStringLiteral("(%1)").arg(_entry.count);
    if (_entry.label.isEmpty())
        return QStringLiteral("%1 %2").arg(_entry.kind).arg(count);
    return QStringLiteral("%1 %2 %3").arg(_entry.kind).arg(visibleText(_entry.label), count);
}

int KindLegendBar::entryWidth(int i) const
{
    const int swatch = fontMetrics().height();
    // With a 16-pixel line and a 60-pixel text, an entry is 16 + 4 + 60 = 80 wide.
    return swatch + 4 + fontMetrics().horizontalAdvance(entryText(shown.at(i)));
}

int KindLegendBar::entryLeft(int i) const
{
    int left = margin;
    for (int k = 0; k < i; ++k)
        left += entryWidth(k) + gap;
    return left;
}

QRect KindLegendBar::swatchRect(int i) const
{
    const int swatch = fontMetrics().height();
    return QRect(entryLeft(i), margin, swatch, swatch);
}

QSize KindLegendBar::sizeHint() const
{
    // Entries 80, 60 and 70 wide give 3 + 92 + 72 + 70 + 3 = 240; no entries give a width of 0.
    const int width = shown.isEmpty() ? 0 : entryLeft(shown.size() - 1) + entryWidth(shown.size() - 1) + margin;
    return QSize(width, fontMetrics().height() + 2 * margin);
}

void KindLegendBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int swatch = fontMetrics().height();
    int left = margin;
    for (int i = 0; i < shown.size(); ++i) {
        const QRect square(left, margin, swatch, swatch);
        painter.fillRect(square, QColor(shown[i].colour));
        painter.setPen(palette().color(QPalette::WindowText));
        // QRect::right is left + swatch - 1, so the text starts 4 pixels after the swatch and ends
        // where entryWidth says.
        const QRect text(square.right() + 5, margin, entryWidth(i) - swatch - 4, swatch);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, entryText(shown[i]));
        left += entryWidth(i) + gap;
    }
}
