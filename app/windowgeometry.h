#pragma once

#include <QList>
#include <QRect>
#include <optional>

// Where a stored window rectangle may be restored, given the available areas of the screens (the
// desktop without task bars). A rectangle from a screen that is gone, or an absurd one, would put
// the window out of reach for good (closing stores it again) or make the views allocate pictures
// of any size. It is restored only when enough of it lies on one screen to grab it; then its title
// bar is kept on that screen, and a rectangle more than twice the screen's size is cut to the
// screen's area and moved inside it. Nothing (keep the default geometry) otherwise.
std::optional<QRect> restorableGeometry(const QRect &_stored, const QList<QRect> &_availableAreas);
