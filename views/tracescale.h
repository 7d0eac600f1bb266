#pragma once

// Where the detector's picture draws a block sample (across) and a trace value (down), as its
// density picture places them.
struct TraceScale
{
    double pixelsPerSample = 0.0;  // picture width over the trace's values
    double half = 0.0;             // the zero line: half the picture height, rounded down
    double pixelsPerUnit = 0.0;    // half over the trace's peak
    int height = 0;

    double x(double sample) const { return sample * pixelsPerSample; }
    double y(double value) const { return half - pixelsPerUnit * value; }
};
