#pragma once

#include "burst.h"
#include "complexsample.h"
#include "demodulation.h"
#include "recording.h"

#include <QFile>
#include <QString>
#include <vector>

// Demodulates bursts of one recording one after another, each read from the file, moved to
// baseband and demodulated with the settings' overrides; the file and the sample buffer are kept
// from one burst to the next. One per thread.
class BurstDemodulator
{
public:
    BurstDemodulator(const Recording &recording, const DemodSettings &settings);

    // False with the reason (without the file's name) when the recording cannot be read.
    bool open(QString *reason);
    // Bursts longer than largestDecodedBurst (burstreading.h) are left undecoded, with the class
    // given or measured. A file that shrank since the scan leaves zeros, which decode to nothing.
    // The samples read are those of demodulatedSpan (demodulatedspan.h); the levels and the bits'
    // spans are counted from the burst's start all the same (those in a margin before it lie
    // before 0).
    Demodulation demodulate(const Burst &burst);

private:
    Recording recording_;
    DemodSettings settings_;
    QFile file_;
    std::vector<Complex32f> samples_;
};
