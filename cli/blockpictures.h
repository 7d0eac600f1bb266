#pragma once

#include "complexsample.h"
#include "frameengine.h"
#include "tracecompute.h"

#include <QImage>
#include <QSize>
#include <QVector>

class Session;

// The views of one block as pictures, painted the way the window's views paint them at their
// start-up settings (spectrum of the first frame, no grid, no markers), with the frame's bins
// spread over the picture's width; the detector in the mode chosen.
enum class PictureView { All, Sonogram, Spectrum, Detector, Plane };

QImage sonogramPicture(const QVector<float> &frameData, int windowSize, QSize size);
// The spectrum with the bar above it that shows where the block lies in the file.
QImage spectrumPicture(const QVector<float> &frameData, const FrameSettings &settings, qint64 fileSamples,
                       qint64 blockSamples, qint64 firstSample, QSize size);
// The block's trace in one of its own modes; in Correlation mode the values of correlation.
QImage detectorPicture(const SampleBlock &block, DetectorMode mode, const QVector<float> &correlation, QSize size);
QImage planePicture(const SampleBlock &block, QSize size);

// The session's current block in the chosen view, the detector in mode (Correlation: the
// session's correlation trace); All lays the four out as the window does: the spectrum above the
// sonogram, the detector and the phase plane below.
QImage blockPicture(const Session &session, PictureView view, DetectorMode mode, QSize size);
