/*
 * Renders the overview strip and the block highlight over it. drawOverviewColumns fits all columns
 * into one dB range and writes each column's bar straight into the image's scan lines.
 * overviewBlockRect maps a sample range to strip pixels, and paintOverviewBlock draws that rect
 * with a QPainter.
 */
#include "overviewimage.h"

#include "scanlinefill.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>

void drawOverviewColumns(QImage &image, const QVector<OverviewColumn> &columns, QRgb background, QRgb chart)
{
    fillImage(image, background);
    float top = -INFINITY;
    float bottom = INFINITY;
    for (const OverviewColumn &c : columns) {
        if (std::isfinite(c.peakDb))
            top = std::max(top, c.peakDb);
        if (std::isfinite(c.meanDb))
            bottom = std::min(bottom, c.meanDb);
    }
    // With no finite peak or no finite mean, the strip stays plain background.
    if (!(top > -INFINITY) || !(bottom < INFINITY))
        return;
    // Example: a loudest peak of −10 dB and a quietest mean of −140 dB give a bottom of −100 dB.
    // The span is kept at 1 dB or more, so a flat strip never divides by zero.
    bottom = std::max(bottom, top - 90.0f);
    const float span = std::max(1.0f, top - bottom);
    const int h = image.height();
    const QRgb meanColor = QColor::fromRgb(chart).darker(250).rgb();
    const QRgb peakColor = QColor::fromRgb(chart).rgb();
    auto rowOf = [&](float db) {
        // A level that is not finite (silence, or not yet seen) maps to h, below the last row, so
        // its bar is empty.
        if (!std::isfinite(db))
            return h;
        const float fraction = std::clamp((db - bottom) / span, 0.0f, 1.0f);
        return int(std::lround((1.0f - fraction) * float(h - 1)));
    };
    const int width = std::min(int(columns.size()), image.width());
    for (int x = 0; x < width; ++x) {
        const int meanRow = rowOf(columns[x].meanDb);
        const int peakRow = std::min(rowOf(columns[x].peakDb), meanRow);
        for (int y = peakRow; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            row[x] = y < meanRow ? peakColor : meanColor;
        }
    }
}

QRect overviewBlockRect(qint64 first, qint64 count, qint64 sampleCount, QSize size)
{
    if (sampleCount <= 0 || count <= 0 || size.width() <= 0)
        return QRect();
    // Example: 1000 samples in a 200-wide strip give a scale of 0.2, so the block 500..599 covers
    // columns 100 up to 120.
    const double scale = double(size.width()) / double(sampleCount);
    int left = int(std::floor(double(first) * scale));
    const int right = int(std::ceil(double(first + count) * scale));
    const int width = std::max(kMinOverviewBlockWidth, right - left);
    // A short block at the end of a long recording stays whole inside the strip.
    left = std::max(0, std::min(left, size.width() - width));
    return QRect(left, 0, width, size.height());
}

void paintOverviewBlock(QPainter &painter, const QRect &span)
{
    if (span.isNull())
        return;
    painter.fillRect(span, QColor(255, 255, 255, 60));
    painter.setPen(QColor(255, 255, 255, 160));
    painter.drawRect(span.adjusted(0, 0, -1, -1));
}
