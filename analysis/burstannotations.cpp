/*
 * Builds SigMF annotations for bursts and saves them into a recording's metadata file, replacing
 * only annotations carrying a tarvix: key. A save reads the file as it is and refuses a raw
 * recording's sidecar that names another dataset. It writes the new content through an
 * OutputTarget and reads the file again before committing. The commit goes ahead only if the file
 * still exists as before with the same bytes.
 */
#include "burstannotations.h"

#include "burstsigmf.h"
#include "outputtarget.h"
#include "regularfile.h"
#include "sigmfmeta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Sets reason only when the caller asked for one and always returns false, so callers can return
// it directly.
bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

// An annotation without a numeric start sorts as if it started at sample 0.
double sampleStartOf(const QJsonValue &annotation)
{
    const QJsonValue start = annotation.toObject().value(QStringLiteral("core:sample_start"));
    return start.isDouble() ? start.toDouble() : 0.0;
}

// The file's bytes as they are now: false (and why) when it is no regular file, is too large or
// cannot be read. A file that does not exist reads as absent.
bool readCurrent(const QString &path, bool &exists, QByteArray &content, QString *reason)
{
    // A symbolic link whose target is missing still counts as existing, so it goes to
    // isRegularFile instead of reading as absent and being created anew.
    exists = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    if (!exists)
        return true;
    QString why;
    if (!isRegularFile(path, &why))
        return fail(reason, why);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, file.errorString());
    // Reading one byte past the limit tells an oversized file apart from one exactly at the limit
    // without reading all of it.
    content = file.read(maxSigmfMetaBytes + 1);
    if (content.size() > maxSigmfMetaBytes)
        return fail(reason, QStringLiteral("larger than %1 bytes; not SigMF metadata").arg(maxSigmfMetaBytes));
    return true;
}

// A metadata file beside a raw recording may describe it only when it names it as its dataset.
bool describesRecording(const QByteArray &content, const Recording &recording)
{
    const QJsonObject global = QJsonDocument::fromJson(content).object().value(QStringLiteral("global")).toObject();
    return global.value(QStringLiteral("core:dataset")).toString() == QFileInfo(recording.path).fileName();
}

// Metadata beside a raw recording, or opened with the raw recording it names, is not the
// recording's own: it must still name it when it is written.
bool namesItsDataset(const Recording &recording)
{
    // Without a metadata path the recording is raw and its sidecar would be created beside it, so
    // the dataset check applies.
    if (recording.metadataPath.isEmpty())
        return true;
    // False only for a recording whose data file is x.sigmf-data beside its own x.sigmf-meta.
    return QFileInfo(recording.path).fileName()
           != QFileInfo(recording.metadataPath).completeBaseName() + QStringLiteral(".sigmf-data");
}

} // namespace

QJsonArray burstAnnotations(const Recording &recording, const QVector<AnnotatedBurst> &bursts)
{
    QJsonArray annotations;
    for (const AnnotatedBurst &b : bursts) {
        QJsonObject annotation = burstAnnotation(recording, b.burst);
        // The label goes under both keys, and insert overwrites whatever core:label
        // burstAnnotation set.
        if (!b.label.isEmpty()) {
            annotation.insert(QStringLiteral("core:label"), b.label);
            annotation.insert(QStringLiteral("tarvix:label"), b.label);
        }
        if (b.kind > 0)
            annotation.insert(QStringLiteral("tarvix:kind"), b.kind);
        // Rows are written only with a coding, since they are that coding's output.
        if (b.coding != LineCoding::None) {
            annotation.insert(QStringLiteral("tarvix:coding"), lineCodingName(b.coding));
            QJsonArray rows;
            for (const std::string &row : b.rows)
                rows.append(QString::fromStdString(row));
            annotation.insert(QStringLiteral("tarvix:rows"), rows);
        }
        annotations.append(annotation);
    }
    return annotations;
}

bool isTarvixAnnotation(const QJsonValue &annotation)
{
    const QJsonObject object = annotation.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("tarvix:")))
            return true;
    return false;
}

bool replaceTarvixAnnotations(const QByteArray &json, const QJsonArray &ours, QByteArray &result, QString *reason)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(reason, QStringLiteral("the metadata is not a JSON object"));
    QJsonObject root = document.object();
    const QJsonValue existing = root.value(QStringLiteral("annotations"));
    // A missing annotations field is accepted: the loop then sees no entries, and all of ours are
    // appended.
    if (!existing.isUndefined() && !existing.isArray())
        return fail(reason, QStringLiteral("annotations is not a list"));
    // Theirs keep their order; ours, in order of their starts, go in before the first of theirs
    // that starts later.
    QJsonArray merged;
    int next = 0;
    for (const QJsonValue &annotation : existing.toArray()) {
        if (isTarvixAnnotation(annotation))
            continue;
        // Ours must come sorted by start; with equal starts theirs go first, because the
        // comparison is strict.
        while (next < ours.size() && sampleStartOf(ours[next]) < sampleStartOf(annotation))
            merged.append(ours[next++]);
        merged.append(annotation);
    }
    while (next < ours.size())
        merged.append(ours[next++]);
    root.insert(QStringLiteral("annotations"), merged);
    return sigmfJsonOf(root, result, reason);
}

QString annotationsPathOf(const Recording &recording)
{
    if (!recording.metadataPath.isEmpty())
        return recording.metadataPath;
    const QFileInfo info(recording.path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".sigmf-meta"));
}

bool saveBurstAnnotations(const Recording &recording, const QJsonArray &annotations, QString *reason)
{
    const QString path = annotationsPathOf(recording);
    const auto failed = [&](const QString &why) { return fail(reason, QStringLiteral("%1: %2").arg(path, why)); };
    bool exists = false;
    QByteArray before;
    QString why;
    if (!readCurrent(path, exists, before, &why))
        return failed(why);
    QByteArray content;
    if (!exists) {
        content = sigmfMetaWithAnnotations(recording, annotations);
    } else {
        // A recording's own SigMF metadata skips the dataset check.
        if (namesItsDataset(recording) && !describesRecording(before, recording))
            return failed(QStringLiteral("describes another recording than %1; it stays as it is")
                              .arg(QFileInfo(recording.path).fileName()));
        if (!QFileInfo(path).isWritable())
            return failed(QStringLiteral("file is not writable"));
        if (!replaceTarvixAnnotations(before, annotations, content, &why))
            return failed(why);
    }
    OutputTarget target(path);
    // The recording is passed as an input so the target can refuse a path that would overwrite it.
    const QString refusal = target.refusal({InputFile{recording.path, QStringLiteral("the recording")}});
    if (!refusal.isEmpty())
        return fail(reason, refusal);
    if (!target.open() || !target.write(content))
        return target.cancel(), failed(target.reason());
    // Another program (or window) that rewrote the file meanwhile keeps what it wrote: check
    // before replacing, and say so instead.
    bool stillExists = false;
    QByteArray now;
    // A file that appeared, vanished or changed bytes since the first read is left alone.
    if (!readCurrent(path, stillExists, now, &why) || stillExists != exists || now != before) {
        target.cancel();
        return failed(QStringLiteral("changed while the annotations were written; nothing was replaced, save again"));
    }
    if (!target.commit())
        return failed(target.reason());
    return true;
}
