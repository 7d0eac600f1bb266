/*
 * Draws a demodulated span's bits as a strip, each cell across the columns of the block samples it
 * was decided from, with hexadecimal digits for each row's groups of four bits below.
 * setDemodulation flattens the rows into one bit string, a parallel list of spans shifted by the
 * span's start, and the index where each row begins. Painting, hit testing and hovering all use
 * the same bit number to index these. Mouse moves and leaving go through hover, which repaints and
 * emits bitHovered only when the hovered bit changes.
 */
#include "dbitstrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

const QColor background(20, 20, 20);
const QColor oneFill(0, 150, 90);
const QColor zeroFill(55, 55, 70);
const QColor textColor(235, 235, 235);
const QColor hoverColor(255, 255, 0);

} // namespace

DBitStrip::DBitStrip(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hide();
}

QSize DBitStrip::sizeHint() const
{
    // Room for two text lines, the bits and the hex beneath them, each line one font height plus
    // 2, with the gaps that painting leaves between them.
    return QSize(60, 2 * fontMetrics().height() + 6);
}

void DBitStrip::setDemodulation(const SpanDemodulation *_span, qint64 _blockSamples)
{
    bits.clear();
    spans.clear();
    rowStarts.clear();
    // The old hovered index could lie past the new bits, so it is cleared along with them.
    hovered = -1;
    blockSamples = _blockSamples;
    if (_span) {
        const Demodulation &d = _span->result;
        // Each span is shifted by the span's start so that it is counted in block samples, which
        // is what columnOf maps.
        for (size_t r = 0; r < d.rows.size() && r < d.bitSpans.size(); ++r) {
            rowStarts.push_back(bits.size());
            bits += d.rows[r];
            for (const BitSpan &s : d.bitSpans[r])
                spans.push_back(BitSpan{_span->start + s.start, s.samples});
        }
    }
    setVisible(_span != nullptr);
    update();
}

double DBitStrip::columnOf(qint64 sample) const
{
    // This is a linear map: with 48000 block samples across 600 columns, sample 12000 lands at
    // column 150. A zero block maps everything to 0 rather than dividing by it.
    return blockSamples > 0 ? double(sample) * double(width()) / double(blockSamples) : 0.0;
}

QPair<int, int> DBitStrip::bitColumns(int _bit) const
{
    const BitSpan &s = spans.at(size_t(_bit));
    const int left = int(columnOf(s.start));
    // A bit narrower than a column still gets one column, so it can be drawn and hit.
    return qMakePair(left, std::max(left + 1, int(columnOf(s.start + s.samples))));
}

int DBitStrip::bitAt(int _x) const
{
    // This is a linear scan. When narrow bits share a column, the first bit whose columns contain
    // x wins.
    for (int k = 0; k < bitCount(); ++k) {
        const QPair<int, int> c = bitColumns(k);
        if (_x >= c.first && _x < c.second)
            return k;
    }
    return -1;
}

void DBitStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height() + 2;
    const int digitWidth = metrics.horizontalAdvance(QLatin1Char('0')) + 2;
    painter.setPen(textColor);
    for (int k = 0; k < bitCount(); ++k) {
        const QPair<int, int> c = bitColumns(k);
        // Cells wider than 3 columns give up their last column as a gap between neighbours.
        // Narrower cells keep their full width and are never less than 1 column.
        const QRect cell(c.first, 1, std::max(1, c.second - c.first - (c.second - c.first > 3 ? 1 : 0)), line);
        painter.fillRect(cell, bits[size_t(k)] == '1' ? oneFill : zeroFill);
        if (cell.width() >= digitWidth)
            painter.drawText(cell, Qt::AlignCenter, QString(QLatin1Char(bits[size_t(k)])));
    }
    // Each hexadecimal digit centred under its four bits, where it fits.
    for (size_t r = 0; r < rowStarts.size(); ++r) {
        // A row ends where the next one begins, and the last row ends at the end of the bits. A
        // 10-bit row gives the groups 0–3, 4–7 and 8–9, so its last digit comes from 2 bits.
        const size_t end = r + 1 < rowStarts.size() ? rowStarts[r + 1] : bits.size();
        for (size_t k = rowStarts[r]; k < end; k += 4) {
            const size_t last = std::min(end, k + 4) - 1;
            const std::string hex = bitsToHex(bits.substr(k, last - k + 1));
            const int left = bitColumns(int(k)).first, right = bitColumns(int(last)).second;
            if (right - left >= digitWidth)
                painter.drawText(QRect(left, line + 2, right - left, line), Qt::AlignCenter, QString::fromStdString(hex));
        }
    }
    if (hovered >= 0) {
        const QPair<int, int> c = bitColumns(hovered);
        painter.setPen(hoverColor);
        painter.drawRect(QRect(c.first, 0, std::max(1, c.second - c.first - 1), height() - 1));
    }
}

void DBitStrip::hover(int bit)
{
    // Moving within one bit neither repaints nor emits again.
    if (bit == hovered)
        return;
    hovered = bit;
    update();
    // Leaving the bits announces a start of 0 and 0 samples.
    if (bit < 0)
        emit bitHovered(0, 0);
    else
        emit bitHovered(spans[size_t(bit)].start, spans[size_t(bit)].samples);
}

void DBitStrip::mouseMoveEvent(QMouseEvent *event)
{
    hover(bitAt(event->pos().x()));
}

void DBitStrip::leaveEvent(QEvent *)
{
    hover(-1);
}
