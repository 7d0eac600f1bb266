#pragma once

#include "complexsample.h"

#include <QtGlobal>
#include <limits>
#include <vector>

// Where a burst begins and ends on its band-limited envelope: where the amplitude crosses half
// the burst's (its level while on over the frames the coarse pass found active, with the
// noise's power added as noise adds it to the envelope), at the first and last stretch above
// that climbs to 70 % of the burst's amplitude and lasts a few samples and at least 30 % of the
// median stretch of the active frames, so that noise in the margin, or a blip of noise the
// coarse pass joined to the burst, is not taken for it. Positions are in band samples, between
// samples where the crossing lies between them.
struct BurstEdges
{
    // The rising and the falling crossing; 0 and the band's length where it begins or ends above.
    double start = std::numeric_limits<double>::quiet_NaN();
    double end = std::numeric_limits<double>::quiet_NaN();
    // Where the burst's first stretch above the middle ends and its last one begins: the whole
    // burst when it is unkeyed, its first and last pulse when keyed.
    double firstOnEnd = std::numeric_limits<double>::quiet_NaN();
    double lastOnBegin = std::numeric_limits<double>::quiet_NaN();
    bool found() const { return start == start && end == end && end > start; }
};

// band: the burst's band signal with a margin around it; noisePower: the noise's mean power in
// it; [coreBegin, coreEnd): the band samples of the active frames. findStart and findEnd say
// which edges to look for (a long burst's two ends come from separate runs).
BurstEdges findBurstEdges(const std::vector<Complex32f> &band, double noisePower, qint64 coreBegin, qint64 coreEnd,
                          bool findStart = true, bool findEnd = true);

// The buffer of the edges' envelope, kept from one burst to the next by whoever measures many.
struct BurstEdgesWorkspace
{
    std::vector<double> amplitude;
};
BurstEdges findBurstEdges(const std::vector<Complex32f> &band, double noisePower, qint64 coreBegin, qint64 coreEnd,
                          bool findStart, bool findEnd, BurstEdgesWorkspace &work);

// The same edges sharpened on a wider band signal of the same run (band samples of its own),
// within radius samples of each rough edge (rough, in this band's samples): the start is where
// the sum of the amplitude less its middle, from there to the end of the burst's first stretch,
// is largest (and the end likewise, back to its last stretch's beginning), the most likely place
// of a step from noise to the burst. A single crossing of the middle is not trusted: in a band
// wide enough to place an edge a weak burst's noise crosses it often. A narrow band finds a burst
// in the noise, a wide one places its edges: a band of width B rises in about 1 / B.
BurstEdges sharpenBurstEdges(const std::vector<Complex32f> &band, double noisePower, qint64 coreBegin, qint64 coreEnd,
                             const BurstEdges &rough, double radius);
BurstEdges sharpenBurstEdges(const std::vector<Complex32f> &band, double noisePower, qint64 coreBegin, qint64 coreEnd,
                             const BurstEdges &rough, double radius, BurstEdgesWorkspace &work);
