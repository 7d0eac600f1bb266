#include "markerlinestamps.h"

#include <QPaintEngine>
#include <QPainter>

namespace {

// Enough for every colour group of a usual marker file; a file of a thousand colours only falls
// back to building its stamps again.
constexpr int maxStamps = 64;

quint64 stampKey(Qt::Orientation orientation, int length, QRgb color, Qt::PenStyle style)
{
    return (quint64(color) << 32) | (quint64(length & 0xFFFFF) << 12) | (quint64(style & 0xFF) << 1)
           | (orientation == Qt::Vertical ? 1u : 0u);
}

// The painter starts a line's pattern where the line enters the device, so a line that starts
// outside it has its pattern shifted; and a scaled painter draws another pattern altogether.
bool startsOnTheDevice(const QPainter &painter, int x, int y)
{
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate)
        return false;
    const QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    if (!device)
        return false;
    const QPointF start = transform.map(QPointF(x, y));
    return start.x() >= 0 && start.y() >= 0 && start.x() < device->width() && start.y() < device->height();
}

} // namespace

const QImage &MarkerLineStamps::stamp(Qt::Orientation orientation, int length, QRgb color, Qt::PenStyle style)
{
    const quint64 key = stampKey(orientation, length, color, style);
    auto found = stamps.constFind(key);
    if (found != stamps.constEnd())
        return found.value();
    if (stamps.size() >= maxStamps)
        stamps.clear();
    const bool horizontal = orientation == Qt::Horizontal;
    // One pixel more than the length: whether the end point is set is the painter's decision.
    QImage image(horizontal ? QSize(length + 1, 1) : QSize(1, length + 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(QColor::fromRgba(color), 1, style));
    painter.drawLine(0, 0, horizontal ? length : 0, horizontal ? 0 : length);
    painter.end();
    return stamps.insert(key, image).value();
}

void MarkerLineStamps::draw(QPainter &painter, Qt::Orientation orientation, int startX, int startY, int length,
                            QRgb color, Qt::PenStyle style)
{
    const bool horizontal = orientation == Qt::Horizontal;
    // A copy is the same pixels only for an opaque colour on an unscaled painter, and only for
    // lengths a stamp can hold; anything else is drawn as a line.
    if (qAlpha(color) != 255 || !startsOnTheDevice(painter, startX, startY)
        || painter.testRenderHint(QPainter::Antialiasing) || length < 0
        || length > 0xFFFFF || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        painter.setPen(QPen(QColor::fromRgba(color), 1, style));
        painter.drawLine(startX, startY, horizontal ? startX + length : startX, horizontal ? startY : startY + length);
        return;
    }
    painter.drawImage(startX, startY, stamp(orientation, length, color, style));
}
