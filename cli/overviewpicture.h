#pragma once

#include "overviewcolumns.h"
#include "stripticks.h"

#include <QImage>
#include <QSize>
#include <QVector>

// The whole recording as the window's overview strip shows it at its default colours: the bins
// merged into one column per pixel, the block first .. first + count − 1 highlighted, the ticks
// (the recording's markers) from the top, and with rulers a time ruler below the strip, reading
// from the recording's start at `sampleRate` samples a second.
QImage overviewPicture(const QVector<OverviewBin> &bins, qint64 sampleCount, qint64 blockFirst, qint64 blockCount,
                       QSize size, const QVector<StripTick> &ticks = {}, double sampleRate = 0.0, bool rulers = false);
