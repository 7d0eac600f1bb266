#pragma once

#include <QString>

// samples × 1000 ÷ rate with one decimal, in the C locale; empty when the rate cannot divide
// (a settings file can still hold 0 or garbage).
QString formatMilliseconds(qint64 samples, qint64 sampleRate);
