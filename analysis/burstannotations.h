#pragma once

#include "burst.h"
#include "demodulation.h"
#include "recording.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QVector>

// Bursts with their kinds and labels as SigMF annotations, saved into a recording's metadata
// beside whatever other programs wrote there.

struct AnnotatedBurst
{
    Burst burst;
    int kind = 0;                           // 0: not grouped
    QString label;                          // empty while unlabelled
    LineCoding coding = LineCoding::None;
    std::vector<std::string> rows;
};

// Each burst as core:sample_start, core:sample_count, core:freq_lower_edge and
// core:freq_upper_edge (absolute where the centre is known), core:label (its label, else its
// class), and under tarvix: its measurements, kind, label, coding and rows.
QJsonArray burstAnnotations(const Recording &recording, const QVector<AnnotatedBurst> &bursts);

// An annotation Tarvix wrote carries at least one tarvix: key; a save replaces only those.
bool isTarvixAnnotation(const QJsonValue &annotation);

// The metadata json with the annotations Tarvix wrote replaced by ours; every other annotation
// keeps its place in their order and every other field its value (ours go in by core:sample_start
// between them). False with the reason when json is no JSON object or holds values that Qt
// cannot write back as they were.
bool replaceTarvixAnnotations(const QByteArray &json, const QJsonArray &ours, QByteArray &result, QString *reason);

// Where a save puts the annotations: a SigMF recording's own metadata, else x.sigmf-meta beside
// the recording x.ext.
QString annotationsPathOf(const Recording &recording);

// Writes the annotations to annotationsPathOf(recording). An existing metadata file is read as it
// is now, only Tarvix's annotations in it are replaced, and it is replaced as one step only if it
// did not change while the new one was written; a metadata file beside a raw recording must name
// that recording as its core:dataset. A new one names the recording as its dataset. The recording
// itself is never written. On failure reason names the file and says why, and nothing changed.
bool saveBurstAnnotations(const Recording &recording, const QJsonArray &annotations, QString *reason);
