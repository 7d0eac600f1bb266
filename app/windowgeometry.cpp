#include "windowgeometry.h"

#include <algorithm>

namespace {

// Enough of a window on a screen to find it and drag it by its title bar.
constexpr int minVisibleWidth = 100;
constexpr int minVisibleHeight = 50;

qint64 area(const QRect &_rect)
{
    return _rect.isValid() ? qint64(_rect.width()) * qint64(_rect.height()) : 0;
}

} // namespace

std::optional<QRect> restorableGeometry(const QRect &_stored, const QList<QRect> &_availableAreas)
{
    if (!_stored.isValid())
        return std::nullopt;
    // The screen that holds most of the window; QRect's arithmetic is in int, so an absurd
    // rectangle is first cut to the screen before anything is multiplied.
    const QRect *best = nullptr;
    qint64 bestArea = 0;
    for (const QRect &screen : _availableAreas) {
        const QRect common = screen.intersected(_stored);
        if (common.width() >= minVisibleWidth && common.height() >= minVisibleHeight && area(common) > bestArea) {
            best = &screen;
            bestArea = area(common);
        }
    }
    if (!best)
        return std::nullopt;
    const QRect &screen = *best;
    if (_stored.width() > 2 * screen.width() || _stored.height() > 2 * screen.height()) {
        // Absurdly large: the screen's area, moved inside it.
        const int width = std::min(_stored.width(), screen.width());
        const int height = std::min(_stored.height(), screen.height());
        const int x = std::clamp(_stored.x(), screen.left(), screen.left() + screen.width() - width);
        const int y = std::clamp(_stored.y(), screen.top(), screen.top() + screen.height() - height);
        return QRect(x, y, width, height);
    }
    // A usual size keeps its place, as long as the title bar stays on the screen within reach.
    const int x = std::clamp(_stored.x(), screen.left() - _stored.width() + minVisibleWidth,
                             screen.left() + screen.width() - minVisibleWidth);
    const int y = std::clamp(_stored.y(), screen.top(), screen.top() + screen.height() - minVisibleHeight);
    return QRect(x, y, _stored.width(), _stored.height());
}
