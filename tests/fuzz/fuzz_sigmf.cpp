// Fuzzes the SigMF metadata reader and the deletion of annotations.
// Input: byte 0 = flags (bit 0: delete the first annotation's start as well), then the
// metadata's JSON. What is read must be usable as read, every annotation either placed or
// counted as skipped; a deletion must remove exactly the placed annotations asked for and keep
// every other part of the metadata, skipped annotations included, in value.
#include "fuzzcheck.h"
#include "sigmfmeta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray json(reinterpret_cast<const char *>(data + 1), int(size - 1));
    SigmfMeta meta;
    QString reason;
    const bool read = parseSigmfMeta(json, meta, &reason);
    check(read || !reason.isEmpty(), "a failure without a reason");
    if (read) {
        check(meta.resolution != 0 || meta.datatype.isEmpty(), "a datatype without a format");
        check(meta.sampleRate == 0 || (meta.sampleRate >= 1 && meta.sampleRate <= 2147483647), "a rate out of range");
        check(std::isnan(meta.frequency) || std::isfinite(meta.frequency), "an infinite centre");
        for (const SigmfAnnotation &annotation : meta.annotations)
            check(annotation.sampleStart >= 0 && annotation.sampleCount >= -1, "a negative annotation");
        const int listed = QJsonDocument::fromJson(json).object().value(QStringLiteral("annotations")).toArray().size();
        check(meta.annotations.size() + meta.skippedAnnotations == listed, "an annotation neither placed nor skipped");
    }

    QSet<qint64> starts;
    if ((data[0] & 1) && read && !meta.annotations.isEmpty())
        starts.insert(meta.annotations.first().sampleStart);
    QByteArray result;
    if (!deleteSigmfAnnotations(json, starts, result, &reason))
        return 0;
    if (starts.isEmpty()) {
        check(result == json, "deleting nothing changed the file");
        return 0;
    }
    QJsonObject before = QJsonDocument::fromJson(json).object();
    const QJsonObject after = QJsonDocument::fromJson(result).object();
    QJsonArray kept;
    const auto isIndex = [](const QJsonValue &value) {
        const double d = value.toDouble(-1.0);
        return value.isDouble() && d >= 0.0 && d <= 9007199254740992.0 && std::floor(d) == d;
    };
    for (const QJsonValue &annotation : before.value(QStringLiteral("annotations")).toArray()) {
        const QJsonValue start = annotation.toObject().value(QStringLiteral("core:sample_start"));
        const QJsonValue count = annotation.toObject().value(QStringLiteral("core:sample_count"));
        const bool placed = annotation.isObject() && isIndex(start) && (count.isUndefined() || isIndex(count));
        if (!(placed && starts.contains(qint64(start.toDouble()))))
            kept.append(annotation);
    }
    if (kept.size() != before.value(QStringLiteral("annotations")).toArray().size())
        before.insert(QStringLiteral("annotations"), kept);
    check(after == before, "a deletion changed more than the annotations asked for");
    return 0;
}
