#pragma once

#include "rulerglyphs.h"
#include "rulerpicture.h"
#include "rulerticks.h"

#include <QImage>
#include <QRect>

// A plot picture with rulers beside it, laid out as the window lays out its views: a ruler above
// and one at the left of the sonogram and the spectrum, one below the detector and the overview
// strip. The labels are drawn in the pixel font, since the command line has no display.

struct RulerSides
{
    bool top = false;
    bool left = false;
    bool bottom = false;
};

// The style and letters every picture's rulers share.
const RulerStyle &pictureRulerStyle();
const RulerGlyphs &pictureRulerGlyphs();

// What is left for the plot in a picture of `size` with rulers on the given sides: across, a
// ruler is one line of labels and a tick high; down, wide enough for "-000000.0".
QRect plotAreaBeside(QSize size, RulerSides sides);

// The picture of `size`: the ruler background, the plot at `plot`, and for each side the ruler
// of `across` (top, bottom) or `down` (left), with `acrossOffset` and `downOffset` added to their
// values. Axes are in the plot's own pixels, as a plot widget gives them.
QImage framePlot(QSize size, const QImage &plotPicture, const QRect &plot, RulerSides sides, const PlotAxis &across,
                 double acrossOffset, const PlotAxis &down, double downOffset);
