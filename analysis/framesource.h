#pragma once

#include "complexsample.h"
#include "recording.h"

#include <QtGlobal>
#include <vector>

class QFile;

// The frames of one piece of the burst scan as they are read: a slice of raw bytes at a time,
// each frame converted when it is asked for, so that the converted samples stay in the first
// level cache on their way to the window and the transform instead of passing through memory
// as a slice of floats. Frames the file does not hold whole (the last, a short read) come from
// the one reader of sample runs, with its zeros.
class FrameSource
{
public:
    // samples: the recording's samples, as the scan was planned for.
    FrameSource(QFile &file, const Recording &recording, qint64 samples, int frameSize);

    // The converted samples of frame `index`, valid until the next call.
    const Complex32f *frame(qint64 index);
    // The samples of frame `index` times window (frameSize weights) into out: 8-bit components
    // converted and windowed in one pass, the same values as frame() times the window.
    void windowedFrame(qint64 index, const float *window, Complex32f *out);

private:
    qint64 readSlice();
    // The frame's raw bytes where the slice holds them whole, else null.
    const char *rawFrame(qint64 index);

    QFile &file;
    const Recording &recording;
    qint64 samples;
    qint64 frameSize;
    qint64 frameBytes;
    qint64 sliceFrames;
    qint64 first = -1;    // the slice's first frame
    qint64 wholeFrames = 0;  // frames of the slice its bytes hold
    std::vector<char> raw;
    std::vector<Complex32f> converted;
};
