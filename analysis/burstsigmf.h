#pragma once

#include "burst.h"
#include "recording.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QVector>

// SigMF metadata describing a recording with its bursts as annotations: the global fields from
// what is known of it (datatype, rate, core:dataset naming its file), one capture (its centre
// where known, the header's bytes where it has one), and per burst core:sample_start,
// core:sample_count, core:freq_lower_edge and core:freq_upper_edge (absolute where the centre is
// known, else relative to it), core:label (the class), and the measurements as tarvix: fields.
QByteArray sigmfMetaForBursts(const Recording &recording, const QVector<Burst> &bursts);
// The same with the annotations given.
QByteArray sigmfMetaWithAnnotations(const Recording &recording, const QJsonArray &annotations);

// One burst's annotation as sigmfMetaForBursts writes it (core:label the class).
QJsonObject burstAnnotation(const Recording &recording, const Burst &burst);

// One burst's annotation as sigmfMetaForBursts writes it, under core:label label.
QJsonObject burstAnnotation(const Recording &recording, const Burst &burst, const QString &label);

// The SigMF datatype of a resolution code: cu8, ci8, ci16_le, cf32_le.
QString sigmfDatatypeOf(int resolution);
