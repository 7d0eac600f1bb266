/*
 * Gives each modulation class the word the outputs write, chooses the transform frame size from
 * the sample rate, and gives each sample format's full-scale amplitude.
 */
#include "burst.h"

#include "recording.h"

#include <algorithm>
#include <cmath>

QString modulationName(Modulation modulation)
{
    switch (modulation) {
    case Modulation::Ook: return QStringLiteral("ook");
    case Modulation::Fsk: return QStringLiteral("fsk");
    case Modulation::Psk: return QStringLiteral("psk");
    case Modulation::Cw: return QStringLiteral("cw");
    case Modulation::Unknown: break;
    }
    return QStringLiteral("unknown");
}

int burstFrameSize(const BurstSettings &settings, qint64 sampleRate)
{
    if (settings.frameSize > 0)
        return settings.frameSize;
    const double wanted = 256e-6 * double(std::max<qint64>(sampleRate, 1));
    int size = 64;
    // Doubles from 64 while half as much again stays below the wanted size: at 2 MS/s wanted is
    // 512, and 64 grows to 512 because 768 is not below 512.
    while (size < 4096 && size * 1.5 < wanted)
        size *= 2;
    return size;
}

double fullScaleOf(int resolution)
{
    switch (resolution) {
    case ResolutionU8: return 127.5;
    case ResolutionS8: return 128.0;
    case ResolutionF32: return 1.0;
    default: return 32768.0;
    }
}
