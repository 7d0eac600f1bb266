/*
 * Reads and writes SigMF metadata as JSON, and pairs each .sigmf-meta with its .sigmf-data.
 * parseSigmfMeta fills a SigmfMeta from the global object, the first capture and the annotations
 * list; it fails with a reason where a field is present but unusable. deleteSigmfAnnotations and
 * appendSigmfAnnotations rework only the annotations of the user's JSON. Both hand the result to
 * sigmfJsonOf, which refuses output that would not read back as the same object. saveSigmfPair
 * writes a block's samples and the metadata from sigmfMetaForBlock through two OutputTargets, and
 * commits the data before the metadata.
 */
#include "sigmfmeta.h"

#include "blockexport.h"
#include "recording.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString metaSuffix = QStringLiteral(".sigmf-meta");
const QString dataSuffix = QStringLiteral(".sigmf-data");

QString pairBase(const QString &path)
{
    // Both suffixes are 11 characters, so cutting metaSuffix.size() removes either; matching
    // ignores case, so "rec.SIGMF-DATA" gives "rec".
    if (path.endsWith(metaSuffix, Qt::CaseInsensitive) || path.endsWith(dataSuffix, Qt::CaseInsensitive))
        return path.left(path.size() - metaSuffix.size());
    return path;
}

// The sample positions of a recording: whole numbers from 0 that a double holds exactly.
bool readSampleIndex(const QJsonValue &value, qint64 &index)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    constexpr double largestExact = 9007199254740992.0;  // 2^53
    // The negated range test also refuses NaN, for which every comparison is false; 1.5 fails the
    // floor test and 1e16 the range.
    if (!(d >= 0.0 && d <= largestExact) || std::floor(d) != d)
        return false;
    index = qint64(d);
    return true;
}

// Returns false so that callers can end with "return fail(...)"; the reason is written only when
// the caller asked for one.
bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

// Prints the fewest digits that read back as the same double, so a refused value is shown without
// rounding noise.
QString numberText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// A datatype or a rate that is missing leaves it unknown, for the user to give; one that is
// there but unusable refuses the recording, naming the field and its value.
bool readGlobal(const QJsonObject &global, SigmfMeta &meta, QString *reason)
{
    const QJsonValue datatype = global.value(QStringLiteral("core:datatype"));
    if (!datatype.isUndefined()) {
        if (!datatype.isString())
            return fail(reason, QStringLiteral("core:datatype is not a string"));
        meta.datatype = datatype.toString();
        meta.resolution = resolutionOfSigmfDatatype(meta.datatype);
        // Only the four datatypes below map to a code; the message keeps at most 64 characters of
        // an unknown one, however long the string is.
        if (meta.resolution == 0)
            return fail(reason, QStringLiteral("the datatype \"%1\" is not one this program reads "
                                               "(cu8, ci8, ci16_le, cf32_le)").arg(meta.datatype.left(64)));
    }
    meta.dataset = global.value(QStringLiteral("core:dataset")).toString();  // anything else: none
    const QJsonValue channels = global.value(QStringLiteral("core:num_channels"));
    if (!channels.isUndefined() && channels.toDouble(-1.0) != 1.0)
        return fail(reason, QStringLiteral("the recording has more than one channel"));

    const QJsonValue rate = global.value(QStringLiteral("core:sample_rate"));
    // A missing rate leaves sampleRate at its default, for the user to give.
    if (rate.isUndefined())
        return true;
    if (!rate.isDouble())
        return fail(reason, QStringLiteral("core:sample_rate is not a number"));
    const double hz = rate.toDouble();
    if (!std::isfinite(hz) || hz <= 0.0)
        return fail(reason, QStringLiteral("core:sample_rate %1 is not a positive number").arg(numberText(hz)));
    // Rounding would read every sample at a time it was not taken at.
    if (std::floor(hz) != hz)
        return fail(reason, QStringLiteral("core:sample_rate %1 is not a whole number of Hz").arg(numberText(hz)));
    // Together with the checks above, this accepts 1 to 2147483647 Hz: 0.5 already fails as not
    // whole, and 3e9 fails here.
    if (hz > double(std::numeric_limits<int>::max()))
        return fail(reason, QStringLiteral("core:sample_rate %1 Hz is outside 1 to 2147483647 Hz").arg(numberText(hz)));
    meta.sampleRate = qint64(hz);
    return true;
}

// An annotation this program can place: an object whose core:sample_start is a sample index and
// whose core:sample_count, when there, is one too.
bool readAnnotation(const QJsonValue &value, SigmfAnnotation &annotation)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // Without a usable sample_start there is nothing to place; readAnnotations counts such an
    // entry as skipped.
    if (!readSampleIndex(object.value(QStringLiteral("core:sample_start")), annotation.sampleStart))
        return false;
    const QJsonValue count = object.value(QStringLiteral("core:sample_count"));
    // A missing sample_count leaves the annotation's default count; a bad one refuses the whole
    // annotation.
    if (!count.isUndefined() && !readSampleIndex(count, annotation.sampleCount))
        return false;
    annotation.label = object.value(QStringLiteral("core:label")).toString();
    // An empty or non-string label falls back to core:description.
    if (annotation.label.isEmpty())
        annotation.label = object.value(QStringLiteral("core:description")).toString();
    return true;
}

bool readAnnotations(const QJsonValue &value, SigmfMeta &meta, QString *reason)
{
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return fail(reason, QStringLiteral("annotations is not a list"));
    const QJsonArray annotations = value.toArray();
    // Entries keep the file's order; a bad entry only raises the skipped count and never fails the
    // metadata.
    for (const QJsonValue &entry : annotations) {
        SigmfAnnotation annotation;
        if (readAnnotation(entry, annotation))
            meta.annotations.append(annotation);
        else
            ++meta.skippedAnnotations;
    }
    return true;
}

} // namespace

bool isSigmfPath(const QString &path)
{
    return path.endsWith(metaSuffix, Qt::CaseInsensitive) || path.endsWith(dataSuffix, Qt::CaseInsensitive);
}

QString sigmfDataPath(const QString &path)
{
    // The data file keeps the case the metadata's name was written in.
    const QString base = pairBase(path);
    // isUpper compares the last 11 characters with their upper case: ".SIGMF-META" gives
    // ".SIGMF-DATA", while ".Sigmf-Meta" gives the lower-case suffix.
    return base + (path.right(metaSuffix.size()).isUpper() ? dataSuffix.toUpper() : dataSuffix);
}

QString sigmfMetaPath(const QString &path)
{
    const QString base = pairBase(path);
    return base + (path.right(dataSuffix.size()).isUpper() ? metaSuffix.toUpper() : metaSuffix);
}

SigmfPairPaths sigmfPairToWrite(const QString &path)
{
    // A path without a SigMF suffix gets .sigmf-data appended first, so "out" gives out.sigmf-data
    // and out.sigmf-meta.
    const QString base = isSigmfPath(path) ? path : path + dataSuffix;
    return {sigmfDataPath(base), sigmfMetaPath(base)};
}

int resolutionOfSigmfDatatype(const QString &datatype)
{
    if (datatype == QLatin1String("cu8"))
        return ResolutionU8;
    if (datatype == QLatin1String("ci8"))
        return ResolutionS8;
    if (datatype == QLatin1String("ci16_le"))
        return ResolutionS16;
    if (datatype == QLatin1String("cf32_le"))
        return ResolutionF32;
    return 0;
}

int dropAnnotationsPastEnd(QVector<SigmfAnnotation> &annotations, qint64 sampleCount)
{
    // Positions count from 0, so with 1000 samples a start of 999 stays and 1000 goes; remove_if
    // keeps the order of what stays.
    const auto past = [sampleCount](const SigmfAnnotation &annotation) { return annotation.sampleStart >= sampleCount; };
    const auto end = std::remove_if(annotations.begin(), annotations.end(), past);
    const int dropped = int(annotations.end() - end);
    annotations.erase(end, annotations.end());
    return dropped;
}

bool parseSigmfMeta(const QByteArray &json, SigmfMeta &meta, QString *reason)
{
    // meta is reset first, so after a failure it holds only the fields read before the failing
    // one.
    meta = SigmfMeta();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(reason, QStringLiteral("the metadata is not valid JSON (%1 at byte %2)")
                                .arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        return fail(reason, QStringLiteral("the metadata is not a JSON object"));
    const QJsonObject root = document.object();
    const QJsonValue global = root.value(QStringLiteral("global"));
    if (!global.isObject())
        return fail(reason, QStringLiteral("the metadata has no global object"));
    if (!readGlobal(global.toObject(), meta, reason))
        return false;

    const QJsonValue captures = root.value(QStringLiteral("captures"));
    if (!captures.isUndefined() && !captures.isArray())
        return fail(reason, QStringLiteral("captures is not a list"));
    // A missing captures value reads as an empty list, and a first capture that is not an object
    // reads as an empty object; either way frequency and header stay unset.
    const QJsonArray captureList = captures.toArray();
    const QJsonValue frequency = captureList.isEmpty() ? QJsonValue(QJsonValue::Undefined)
                                                       : captureList.at(0).toObject().value(QStringLiteral("core:frequency"));
    if (!frequency.isUndefined()) {
        if (!frequency.isDouble() || !std::isfinite(frequency.toDouble()))
            return fail(reason, QStringLiteral("the first capture's core:frequency is not a number"));
        meta.frequency = frequency.toDouble();
    }
    const QJsonValue header = captureList.isEmpty() ? QJsonValue(QJsonValue::Undefined)
                                                    : captureList.at(0).toObject().value(QStringLiteral("core:header_bytes"));
    const double bytes = header.toDouble(-1);
    if (bytes > 0 && bytes <= 9.0e15 && bytes == std::floor(bytes))  // anything else: none
        meta.headerBytes = qint64(bytes);
    return readAnnotations(root.value(QStringLiteral("annotations")), meta, reason);
}

QByteArray sigmfMetaForBlock(const SigmfBlockDescription &block)
{
    QJsonObject global;
    global.insert(QStringLiteral("core:datatype"), QStringLiteral("ci16_le"));
    // JSON numbers are doubles; readSampleIndex reads starts back exactly only up to 2^53.
    global.insert(QStringLiteral("core:sample_rate"), double(block.sampleRate));
    global.insert(QStringLiteral("core:version"), QStringLiteral("1.0.0"));
    global.insert(QStringLiteral("core:description"), block.description);
    global.insert(QStringLiteral("core:recorder"), QStringLiteral("Tarvix"));

    QJsonObject capture;
    capture.insert(QStringLiteral("core:sample_start"), 0);
    if (std::isfinite(block.frequency))
        capture.insert(QStringLiteral("core:frequency"), block.frequency);

    QJsonArray annotations;
    for (qint64 start : block.annotationStarts) {
        QJsonObject annotation;
        annotation.insert(QStringLiteral("core:sample_start"), double(start));
        annotations.append(annotation);
    }
    QJsonObject root;
    root.insert(QStringLiteral("global"), global);
    root.insert(QStringLiteral("captures"), QJsonArray{capture});
    root.insert(QStringLiteral("annotations"), annotations);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool deleteSigmfAnnotations(const QByteArray &json, const QSet<qint64> &starts, QByteArray &result, QString *reason)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Unlike parseSigmfMeta, any parse failure gives a single reason, since only a readable object
    // can be edited.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(reason, QStringLiteral("the metadata is not a JSON object"));
    QJsonObject root = document.object();
    // A missing or non-list annotations value reads as empty; nothing is then deleted, and the
    // input comes back unchanged below.
    const QJsonArray annotations = root.value(QStringLiteral("annotations")).toArray();
    QJsonArray kept;
    for (const QJsonValue &annotation : annotations) {
        // Only what was shown can be deleted: an annotation the reader skipped stays as it is.
        SigmfAnnotation read;
        // Every placeable annotation at a listed start goes, so two at the same start are deleted
        // together.
        const bool deleted = readAnnotation(annotation, read) && starts.contains(read.sampleStart);
        if (!deleted)
            kept.append(annotation);
    }
    if (kept.size() == annotations.size()) {
        result = json;  // nothing to delete: the file stays byte for byte
        return true;
    }
    root.insert(QStringLiteral("annotations"), kept);
    return sigmfJsonOf(root, result, reason);
}

bool appendSigmfAnnotations(const QByteArray &json, const QJsonArray &annotations, QByteArray &result,
                            QString *reason)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(reason, QStringLiteral("the metadata is not a JSON object"));
    QJsonObject root = document.object();
    const QJsonValue old = root.value(QStringLiteral("annotations"));
    if (!old.isUndefined() && !old.isArray())
        return fail(reason, QStringLiteral("the metadata's annotations are no list"));

    // An annotation the reader cannot place stays right behind the one before it.
    struct Entry
    {
        qint64 start;
        QJsonValue value;
    };
    std::vector<Entry> entries;
    // An unplaceable entry takes the start of the placeable entry before it, or -1 before any. Old
    // entries [50, bad, 10] get keys 50, 50, 10 and sort to 10, 50, bad.
    qint64 start = -1;
    // Old entries come first, so on equal starts stable_sort keeps an existing annotation ahead of
    // a new one.
    for (const QJsonArray &list : {old.toArray(), annotations}) {
        for (const QJsonValue &value : list) {
            SigmfAnnotation read;
            if (readAnnotation(value, read))
                start = read.sampleStart;
            entries.push_back({start, value});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.start < b.start; });
    QJsonArray merged;
    for (const Entry &entry : entries)
        merged.append(entry.value);
    root.insert(QStringLiteral("annotations"), merged);
    return sigmfJsonOf(root, result, reason);
}

bool saveSigmfPair(const SigmfPairPaths &pair, const Complex32f *samples, qint64 count, const QByteArray &meta,
                   const QVector<InputFile> &inputs, QString *reason)
{
    OutputTarget data(pair.data);
    OutputTarget metaFile(pair.meta);
    QString refusal = data.refusal(inputs);
    // The meta target is also refused where it would clash with the pair's own data file, which is
    // passed in as one more input.
    if (refusal.isEmpty())
        refusal = metaFile.refusal(inputs + QVector<InputFile>{{pair.data, QStringLiteral("the pair's own data file")}});
    if (!refusal.isEmpty())
        return fail(reason, refusal);

    // Both files are written in full beside their targets before either takes its place.
    const auto failed = [&](const OutputTarget &target) {
        // Both targets are cancelled whichever one failed, so no half-written pair is left behind.
        data.cancel();
        metaFile.cancel();
        return fail(reason, QStringLiteral("%1: %2").arg(target.path(), target.reason()));
    };
    if (!data.open())
        return failed(data);
    if (!metaFile.open())
        return failed(metaFile);
    if (!writeInt16Samples(data, samples, count))
        return failed(data);
    if (!metaFile.write(meta))
        return failed(metaFile);
    // The data commits first; once it has, cancel can no longer undo it, which is why a metadata
    // failure removes it by hand below.
    if (!data.commit())
        return failed(data);
    if (!metaFile.commit()) {
        // The data without its metadata would be a recording nobody can read as meant. A device
        // keeps what it was sent; only a file of ours is taken back.
        if (!data.writesInPlace())
            QFile::remove(data.writtenPath());
        return fail(reason, QStringLiteral("%1: %2").arg(metaFile.path(), metaFile.reason()));
    }
    return true;
}

bool sigmfJsonOf(const QJsonObject &root, QByteArray &result, QString *reason)
{
    // The output is parsed again and compared as a whole object, so any value Qt changed on the
    // way out fails the edit and leaves result empty.
    result = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // JSON that Qt reads but cannot write back as it was (an overflowing number becomes null,
    // keys holding NUL characters reorder) would lose what the user keeps beside the
    // annotations: such a file is left alone.
    if (QJsonDocument::fromJson(result).object() != root) {
        result.clear();
        return fail(reason, QStringLiteral("the metadata holds values that cannot be written back unchanged"));
    }
    return true;
}
