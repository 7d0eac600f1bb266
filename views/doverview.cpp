#include "doverview.h"

#include "overviewimage.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

DOverview::DOverview(QWidget *parent) : DPlot(parent)
{
    setMinimumHeight(32);
}

void DOverview::setBins(const QVector<OverviewBin> &_bins, qint64 _sampleCount)
{
    bins = _bins;
    sampleCount = _sampleCount;
    drawColumns();
    update();
}

void DOverview::setBlockSpan(qint64 _first, qint64 _count)
{
    blockFirst = _first;
    blockCount = _count;
    update();
}

void DOverview::setBurstPositions(const QVector<qint64> &_positions)
{
    bursts = _positions;
    update();
}

void DOverview::drawBurstTicks(QPainter &painter)
{
    if (bursts.isEmpty() || sampleCount <= 0 || width() <= 0)
        return;
    tickedColumns.fill(false, width());
    for (qint64 position : qAsConst(bursts)) {
        const qint64 x = qint64(double(position) * width() / double(sampleCount));
        if (x >= 0 && x < width())
            tickedColumns[int(x)] = true;
    }
    const int tick = std::max(4, height() / 4);
    painter.setPen(QColor(255, 140, 0));
    for (int x = 0; x < width(); ++x)
        if (tickedColumns[x])
            painter.drawLine(x, height() - tick, x, height() - 1);
}

QRect DOverview::blockRect() const
{
    return overviewBlockRect(blockFirst, blockCount, sampleCount, size());
}

qint64 DOverview::sampleAt(int x) const
{
    if (sampleCount <= 0 || width() <= 0)
        return 0;
    const double sample = (double(std::clamp(x, 0, width() - 1)) + 0.5) * double(sampleCount) / double(width());
    return std::min<qint64>(sampleCount - 1, qint64(sample));
}

void DOverview::colorsChanged()
{
    drawColumns();
    update();
}

void DOverview::drawColumns()
{
    if (plotImage.isNull())
        return;
    columns = overviewColumns(bins, plotImage.width());
    drawOverviewColumns(plotImage, columns, backgroundColor_.rgb(), chartColor_.rgb());
    plotPixmap = QPixmap::fromImage(plotImage);
}

void DOverview::resizeEvent(QResizeEvent *)
{
    makeImages(size(), size());
    showPlainBackground();
    drawColumns();
}

void DOverview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, plotPixmap);
    drawBurstTicks(painter);
    paintOverviewBlock(painter, blockRect());
}

void DOverview::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || sampleCount <= 0)
        return;
    dragging = true;
    emit sigBlockChosen(sampleAt(event->localPos().toPoint().x()));
}

void DOverview::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging)
        emit sigBlockChosen(sampleAt(event->localPos().toPoint().x()));
}

void DOverview::mouseReleaseEvent(QMouseEvent *)
{
    dragging = false;
}
