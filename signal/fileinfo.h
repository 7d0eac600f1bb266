#pragma once

#include <QString>

// The duration of a recording as the Ts read-out shows it: "hh:mm:ss.zzz", wrapping at 24 hours.
// Empty when the rate is not positive, since there is then no duration to show.
QString recordingDurationText(qint64 sampleCount, qint64 sampleRate);

// The Fs read-out: "<rate> Hz".
QString sampleRateText(qint64 sampleRate);

// The RF read-out of a capture centre in the unit that suits it, with three decimals or as many
// more as it takes to show every hertz: "433.920 MHz", "433.920123 MHz", "2.400 GHz", "800 Hz".
QString radioFrequencyText(double hz);
