#include "doverview.h"

#include "scanlinefill.h"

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

QRect DOverview::blockRect() const
{
    if (sampleCount <= 0 || blockCount <= 0 || width() <= 0)
        return QRect();
    const double scale = double(width()) / double(sampleCount);
    const int left = int(std::floor(double(blockFirst) * scale));
    const int right = int(std::ceil(double(blockFirst + blockCount) * scale));
    // At least two columns, so that a small block in a large file is still seen.
    return QRect(left, 0, std::max(2, right - left), height());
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
    fillImage(plotImage, backgroundColor_.rgb());
    float top = -INFINITY;
    float bottom = INFINITY;
    for (const OverviewColumn &c : columns) {
        if (std::isfinite(c.peakDb))
            top = std::max(top, c.peakDb);
        if (std::isfinite(c.meanDb))
            bottom = std::min(bottom, c.meanDb);
    }
    if (!(top > -INFINITY) || !(bottom < INFINITY)) {
        plotPixmap = QPixmap::fromImage(plotImage);
        return;
    }
    // The quietest mean at the bottom, the loudest peak at the top; at most 90 dB shown.
    bottom = std::max(bottom, top - 90.0f);
    const float span = std::max(1.0f, top - bottom);
    const int h = plotImage.height();
    const QRgb meanColor = QColor(chartColor_).darker(250).rgb();
    const QRgb peakColor = chartColor_.rgb();
    auto rowOf = [&](float db) {
        if (!std::isfinite(db))
            return h;
        const float fraction = std::clamp((db - bottom) / span, 0.0f, 1.0f);
        return int(std::lround((1.0f - fraction) * float(h - 1)));
    };
    for (int x = 0; x < columns.size(); ++x) {
        const int meanRow = rowOf(columns[x].meanDb);
        const int peakRow = std::min(rowOf(columns[x].peakDb), meanRow);
        for (int y = peakRow; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(plotImage.scanLine(y));
            row[x] = y < meanRow ? peakColor : meanColor;
        }
    }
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
    const QRect span = blockRect();
    if (!span.isNull()) {
        painter.fillRect(span, QColor(255, 255, 255, 60));
        painter.setPen(QColor(255, 255, 255, 160));
        painter.drawRect(span.adjusted(0, 0, -1, -1));
    }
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
