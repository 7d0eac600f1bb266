/*
 * Paints the whole recording's overview strip into an image and, with rulers, frames the strip
 * with a time axis. Without rulers the strip fills the whole size. With rulers it is painted at
 * the plot area's size, and framePlot places it inside the frame.
 */
#include "overviewpicture.h"

#include "overviewimage.h"
#include "rulerframe.h"

#include <QPainter>

namespace {

// The strip's default colours, those of every plot view.
constexpr QRgb chartColor = 0xFF96BE00;
constexpr QRgb backgroundColor = 0xFF000000;

QImage stripPicture(const QVector<OverviewBin> &bins, qint64 sampleCount, qint64 blockFirst, qint64 blockCount,
                    QSize size, const QVector<StripTick> &ticks)
{
    QImage picture(size, QImage::Format_ARGB32);
    // A size too large to hold gives a null image, which is returned unpainted for the caller to
    // judge.
    if (picture.isNull())
        return picture;
    drawOverviewColumns(picture, overviewColumns(bins, size.width()), backgroundColor, chartColor);
    drawStripTicks(picture, ticks, sampleCount, stripTickLength(size.height()));
    QPainter painter(&picture);
    paintOverviewBlock(painter, overviewBlockRect(blockFirst, blockCount, sampleCount, size));
    return picture;
}

} // namespace

QImage overviewPicture(const QVector<OverviewBin> &bins, qint64 sampleCount, qint64 blockFirst, qint64 blockCount,
                       QSize size, const QVector<StripTick> &ticks, double sampleRate, bool rulers)
{
    if (!rulers)
        return stripPicture(bins, sampleCount, blockFirst, blockCount, size, ticks);
    const RulerSides sides{false, false, true};
    const QRect strip = plotAreaBeside(size, sides);
    PlotAxis time;
    // The axis spans 0 to sampleCount over rate seconds: 4800000 samples at 48000 a second read 0
    // to 100 s. A zero rate or no samples leaves it invalid.
    time.valid = sampleRate > 0.0 && sampleCount > 0;
    time.quantity = RulerQuantity::Time;
    time.start = 0.0;
    time.end = sampleRate > 0.0 ? double(sampleCount) / sampleRate : 0.0;
    time.length = strip.width();
    return framePlot(size, stripPicture(bins, sampleCount, blockFirst, blockCount, strip.size(), ticks), strip, sides,
                     time, 0.0, PlotAxis{}, 0.0);
}
