#pragma once

#include <QString>

// A time into a recording as the user reads it: "12.345 s" below a minute, "5:20.712" from a
// minute on (minutes, then seconds to the millisecond); empty for a time not finite.
QString recordingTimeText(double seconds);
