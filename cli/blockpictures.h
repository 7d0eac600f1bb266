#pragma once

#include "colourmap.h"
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

// What the View menu sets: rulers beside the plots, the sonogram's auto contrast and brightness
// level (−100 .. 100), and the colour map of the sonogram and the density pictures. The default
// is the plain picture at the window's first-start settings.
struct PictureLook
{
    bool rulers = false;
    bool autoContrast = false;
    int brightness = 0;
    ColourMap colourMap = ColourMap::Classic;
};

QImage sonogramPicture(const QVector<float> &frameData, int windowSize, QSize size, const PictureLook &look = {});
// The spectrum with the bar above it that shows where the block lies in the file.
QImage spectrumPicture(const QVector<float> &frameData, const FrameSettings &settings, qint64 fileSamples,
                       qint64 blockSamples, qint64 firstSample, QSize size);
// The block's trace in one of its own modes; in Correlation mode the values of correlation.
QImage detectorPicture(const SampleBlock &block, DetectorMode mode, const QVector<float> &correlation, QSize size,
                       const PictureLook &look = {});
QImage planePicture(const SampleBlock &block, QSize size, const PictureLook &look = {});

// The session's current block in the chosen view, the detector in mode (Correlation: the
// session's correlation trace); All lays the four out as the window does: the spectrum above the
// sonogram, the detector and the phase plane below. With rulers, each view has those the window
// gives it, reading as the window's do: frequencies from the capture centre and the tuning where
// the recording says where it was captured, times from the recording's start.
QImage blockPicture(const Session &session, PictureView view, DetectorMode mode, QSize size,
                    const PictureLook &look = {});
