#pragma once

#include "complexsample.h"
#include "frameengine.h"

#include <QImage>
#include <QSize>
#include <QVector>

class Session;

// The views of one block as pictures, painted the way the window's views paint them at their
// start-up settings (spectrum of the first frame, amplitude trace, no grid, no markers), with the
// frame's bins spread over the picture's width.
enum class PictureView { All, Sonogram, Spectrum, Detector, Plane };

QImage sonogramPicture(const QVector<float> &frameData, int windowSize, QSize size);
// The spectrum with the bar above it that shows where the block lies in the file.
QImage spectrumPicture(const QVector<float> &frameData, const FrameSettings &settings, qint64 fileSamples,
                       qint64 blockSamples, qint64 firstSample, QSize size);
QImage detectorPicture(const SampleBlock &block, QSize size);
QImage planePicture(const SampleBlock &block, QSize size);

// The session's current block in the chosen view; All lays the four out as the window does:
// the spectrum above the sonogram, the detector and the phase plane below.
QImage blockPicture(const Session &session, PictureView view, QSize size);
