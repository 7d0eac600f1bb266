/*
 * Shows the whole recording as a strip. setBins and colour changes rebuild the columns and strip
 * ticks into plotImage and plotPixmap. paintEvent then adds the burst ticks, the block's rectangle
 * and, while the pointer is over the strip, a hair line with its time. A press or a drag converts
 * the pointer's column to a sample with sampleAt and emits sigBlockChosen. The sample rate affects
 * only the axis and the time text, never the picture.
 */
#include "doverview.h"

#include "overviewimage.h"
#include "recordingtime.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

DOverview::DOverview(QWidget *parent) : DPlot(parent)
{
    // Mouse tracking lets moves without a button update the pointer's line and time.
    setMinimumHeight(32);
    setMouseTracking(true);
}

void DOverview::setTicks(const QVector<StripTick> &_ticks)
{
    ticks = _ticks;
    drawColumns();
    update();
}

void DOverview::setSampleRate(double _rate)
{
    // An unchanged rate does not emit the axis signal again.
    if (_rate == sampleRate)
        return;
    sampleRate = _rate;
    update();
    emit sigAxesChanged();
}

PlotAxis DOverview::axis(Qt::Orientation orientation) const
{
    PlotAxis axis;
    // The !(rate > 0) test also rejects a NaN rate.
    if (orientation != Qt::Horizontal || !(sampleRate > 0.0) || sampleCount <= 0 || width() <= 0)
        return axis;
    axis.valid = true;
    axis.quantity = RulerQuantity::Time;
    axis.start = 0.0;
    axis.end = double(sampleCount) / sampleRate;
    axis.length = width();
    return axis;
}

QString DOverview::pointerTimeText() const
{
    if (pointerX < 0 || !(sampleRate > 0.0) || sampleCount <= 0)
        return QString();
    return recordingTimeText(double(sampleAt(pointerX)) / sampleRate);
}

void DOverview::setBins(const QVector<OverviewBin> &_bins, qint64 _sampleCount)
{
    bins = _bins;
    // Rulers are told only when the recording's length changes, not on every partial set of bins.
    const bool newLength = _sampleCount != sampleCount;
    sampleCount = _sampleCount;
    drawColumns();
    update();
    if (newLength)
        emit sigAxesChanged();
}

void DOverview::setBlockSpan(qint64 _first, qint64 _count)
{
    blockFirst = _first;
    blockCount = _count;
    update();
}

void DOverview::setBurstPositions(const QVector<qint64> &_positions, const QVector<QRgb> &_colours)
{
    bursts = _positions;
    burstColours = _colours;
    update();
}

void DOverview::drawBurstTicks(QPainter &painter)
{
    if (bursts.isEmpty() || sampleCount <= 0 || width() <= 0)
        return;
    // Resized to the width and zeroed, so 0 means no tick in that column.
    tickedColumns.fill(0, width());
    for (int i = 0; i < bursts.size(); ++i) {
        // For example, burst 500000 of 1000000 samples at width 800 falls in column 400.
        const qint64 x = qint64(double(bursts[i]) * width() / double(sampleCount));
        // Where bursts share a column the later wins.
        if (x >= 0 && x < width())
            tickedColumns[int(x)] = burstColours.value(i, burstTickColour) | 0xFF000000u;
    }
    // A quarter of the height, but at least 4 pixels.
    const int tick = std::max(4, height() / 4);
    QRgb penColour = 0;
    for (int x = 0; x < width(); ++x) {
        if (tickedColumns[x] == 0)
            continue;
        // The pen is changed only when the colour differs from the previous tick's.
        if (tickedColumns[x] != penColour) {
            penColour = tickedColumns[x];
            painter.setPen(QColor(penColour));
        }
        painter.drawLine(x, height() - tick, x, height() - 1);
    }
}

QRect DOverview::blockRect() const
{
    return overviewBlockRect(blockFirst, blockCount, sampleCount, size());
}

qint64 DOverview::sampleAt(int x) const
{
    if (sampleCount <= 0 || width() <= 0)
        return 0;
    // The middle of the clamped column. For example, with 1000 samples over 100 columns, column 0
    // gives 0.5 × 10 = sample 5.
    const double sample = (double(std::clamp(x, 0, width() - 1)) + 0.5) * double(sampleCount) / double(width());
    // Keeps the result on the last sample whatever rounding gives.
    return std::min<qint64>(sampleCount - 1, qint64(sample));
}

void DOverview::colorsChanged()
{
    drawColumns();
    update();
}

void DOverview::drawColumns()
{
    // Nothing is drawn before the first resize makes the picture.
    if (plotImage.isNull())
        return;
    columns = overviewColumns(bins, plotImage.width());
    drawOverviewColumns(plotImage, columns, backgroundColor_.rgb(), chartColor_.rgb());
    drawStripTicks(plotImage, ticks, sampleCount, stripTickLength(plotImage.height()));
    plotPixmap = QPixmap::fromImage(plotImage);
}

void DOverview::resizeEvent(QResizeEvent *)
{
    // The picture covers the whole widget.
    makeImages(size(), size());
    showPlainBackground();
    drawColumns();
    emit sigAxesChanged();
}

void DOverview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, plotPixmap);
    drawBurstTicks(painter);
    paintOverviewBlock(painter, blockRect());
    const QString time = pointerTimeText();
    if (time.isEmpty())
        return;
    // A hair line at the pointer, and its time beside it on the side with room.
    painter.setPen(QColor(255, 255, 255, 140));
    painter.drawLine(pointerX, 0, pointerX, height() - 1);
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(time) + 6;
    // The label goes right of the line when it fits there, and otherwise to its left.
    const int left = pointerX + textWidth + 2 < width() ? pointerX + 2 : pointerX - textWidth - 1;
    const QRect box(left, height() - metrics.height() - 2, textWidth, metrics.height() + 1);
    painter.fillRect(box, QColor(0, 0, 0, 170));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, time);
}

void DOverview::mousePressEvent(QMouseEvent *event)
{
    // A click does nothing before the recording's length is known.
    if (event->button() != Qt::LeftButton || sampleCount <= 0)
        return;
    dragging = true;
    emit sigBlockChosen(sampleAt(event->localPos().toPoint().x()));
}

void DOverview::mouseMoveEvent(QMouseEvent *event)
{
    // The column is clamped into the widget, so a drag outside still shows the nearest column.
    const int x = std::clamp(event->localPos().toPoint().x(), 0, std::max(0, width() - 1));
    if (x != pointerX) {
        pointerX = x;
        update();
    }
    if (dragging)
        emit sigBlockChosen(sampleAt(event->localPos().toPoint().x()));
}

void DOverview::mouseReleaseEvent(QMouseEvent *)
{
    dragging = false;
}

void DOverview::leaveEvent(QEvent *)
{
    // -1 hides the pointer's line and time.
    pointerX = -1;
    update();
}
