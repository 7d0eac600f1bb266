#pragma once

#include "complexsample.h"
#include "outputtarget.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QVector>
#include <limits>

// SigMF: a recording as two files, x.sigmf-data with the samples and x.sigmf-meta, JSON that says
// how to read them. Only what a viewer of one complex channel needs is read; everything else in
// the metadata is kept as it is when the file is edited.

// Metadata files are small; anything larger is refused before it is read.
constexpr qint64 maxSigmfMetaBytes = 64 * 1024 * 1024;

struct SigmfAnnotation
{
    qint64 sampleStart = 0;
    qint64 sampleCount = -1;  // -1 when the annotation does not say
    QString label;            // core:label, else core:description; may be empty
};

struct SigmfMeta
{
    QString datatype;
    int resolution = 0;      // 0 when the metadata has no core:datatype
    qint64 sampleRate = 0;   // 0 when it has no core:sample_rate
    double frequency = std::numeric_limits<double>::quiet_NaN();  // the first capture's centre, Hz
    QString dataset;         // core:dataset (empty when no string): a data file of another name
    qint64 headerBytes = 0;  // the first capture's core:header_bytes (0 when no whole number)
    QVector<SigmfAnnotation> annotations;
    int skippedAnnotations = 0;  // no object, or no whole, non-negative start or count
};

// True for x.sigmf-meta and x.sigmf-data (case-insensitive).
bool isSigmfPath(const QString &path);
QString sigmfDataPath(const QString &path);  // the .sigmf-data of the pair path belongs to
QString sigmfMetaPath(const QString &path);  // the .sigmf-meta of the pair path belongs to

// The pair a save writes for path: x.sigmf-data and x.sigmf-meta for x or either of them.
struct SigmfPairPaths
{
    QString data;
    QString meta;
};
SigmfPairPaths sigmfPairToWrite(const QString &path);

// The resolution code of a SigMF datatype this program reads (cu8, ci8, ci16_le, cf32_le); 0
// for any other.
int resolutionOfSigmfDatatype(const QString &datatype);

// Reads the metadata. A missing datatype or rate stays unknown (0); an annotation that cannot
// be placed is skipped and counted. On failure returns false with the problem in reason (without
// the file's name, which the caller adds).
bool parseSigmfMeta(const QByteArray &json, SigmfMeta &meta, QString *reason);

// Drops the annotations that start at or past the end of the data; returns how many.
int dropAnnotationsPastEnd(QVector<SigmfAnnotation> &annotations, qint64 sampleCount);

// What Save Block as SigMF writes into the metadata of a saved block (ci16_le).
struct SigmfBlockDescription
{
    qint64 sampleRate = 0;
    double frequency = std::numeric_limits<double>::quiet_NaN();  // omitted when NaN
    QString description;
    QVector<qint64> annotationStarts;  // block-relative
};

QByteArray sigmfMetaForBlock(const SigmfBlockDescription &block);

// The metadata root as indented JSON; false with the reason, and nothing in result, when Qt could
// not write it back as it read it.
bool sigmfJsonOf(const QJsonObject &root, QByteArray &result, QString *reason);

// The metadata without the annotations whose core:sample_start is in starts (of those the reader
// places; a skipped one stays); every other field, known or not, keeps its value. False (and reason) when the content is no SigMF object.
bool deleteSigmfAnnotations(const QByteArray &json, const QSet<qint64> &starts, QByteArray &result,
                            QString *reason);

// The metadata with annotations appended after those it has (sorted by core:sample_start, as
// SigMF asks, the old ones keeping their order among themselves); every other field, known or
// not, keeps its value. False (and reason) when the content is no SigMF object, or holds values
// that could not be written back unchanged.
bool appendSigmfAnnotations(const QByteArray &json, const QJsonArray &annotations, QByteArray &result,
                            QString *reason);

// Writes the pair: the samples as ci16_le into pair.data and meta into pair.meta, unless either is
// one of the inputs (or both are one file). Regular files appear together or not at all: an
// existing pair is replaced only when both new files are complete. A device is written in place.
// On failure reason names the file and what went wrong.
bool saveSigmfPair(const SigmfPairPaths &pair, const Complex32f *samples, qint64 count, const QByteArray &meta,
                   const QVector<InputFile> &inputs, QString *reason);
