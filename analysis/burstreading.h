#pragma once

#include "burst.h"
#include "demodulation.h"
#include "recording.h"

#include <QString>
#include <QVector>

// Bursts longer than this (a carrier as long as the recording) are left undecoded rather than held
// whole in memory.
constexpr qint64 largestDecodedBurst = qint64(1) << 26;

// Every burst of the recording read from its file and demodulated as measured (its class, its
// coding and rate recognised), one result per burst in the same order. False with the reason
// (without the file's name) when the recording cannot be read.
bool demodulateBursts(const Recording &recording, const QVector<Burst> &bursts, QVector<Demodulation> &results,
                      QString *reason);
