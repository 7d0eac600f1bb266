#include "overviewpicture.h"

#include "overviewimage.h"

#include <QPainter>

namespace {

// The strip's default colours, those of every plot view.
constexpr QRgb chartColor = 0xFF96BE00;
constexpr QRgb backgroundColor = 0xFF000000;

} // namespace

QImage overviewPicture(const QVector<OverviewBin> &bins, qint64 sampleCount, qint64 blockFirst, qint64 blockCount,
                       QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    if (picture.isNull())
        return picture;
    drawOverviewColumns(picture, overviewColumns(bins, size.width()), backgroundColor, chartColor);
    QPainter painter(&picture);
    paintOverviewBlock(painter, overviewBlockRect(blockFirst, blockCount, sampleCount, size));
    return picture;
}
