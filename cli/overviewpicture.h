#pragma once

#include "overviewcolumns.h"

#include <QImage>
#include <QSize>
#include <QVector>

// The whole recording as the window's overview strip shows it at its default colours: the bins
// merged into one column per pixel, the block first .. first + count − 1 highlighted.
QImage overviewPicture(const QVector<OverviewBin> &bins, qint64 sampleCount, qint64 blockFirst, qint64 blockCount,
                       QSize size);
