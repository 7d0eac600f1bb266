/*
 * Clamps each side, then cuts the height so that width × height, multiplied in 64 bits, stays
 * within kMaxPicturePixels.
 */
#include "picturesize.h"

#include <algorithm>

QSize cappedPictureSize(const QSize &size)
{
    const int width = std::clamp(size.width(), 0, kMaxPictureSide);
    int height = std::clamp(size.height(), 0, kMaxPictureSide);
    if (width > 0 && qint64(width) * height > kMaxPicturePixels)
        height = int(kMaxPicturePixels / width);
    return {width, height};
}
