/*
 * Builds SigMF metadata as indented JSON: each burst becomes an annotation whose frequency edges
 * are the recording's centre plus the burst's offsets, and these sit beside a global object
 * describing the recording and a single capture starting at sample 0.
 */
#include "burstsigmf.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Leaves the key out for a NaN or infinite value, which JSON cannot hold, so an unmeasured field
// is simply absent.
void insertNumber(QJsonObject &object, const QString &key, double value)
{
    if (std::isfinite(value))
        object.insert(key, value);
}

} // namespace

QJsonObject burstAnnotation(const Recording &recording, const Burst &burst)
{
    return burstAnnotation(recording, burst, modulationName(burst.modulation));
}

QJsonObject burstAnnotation(const Recording &recording, const Burst &burst, const QString &label)
{
    // Without a known centre the edges stay relative; with a centre of 433.92 MHz, a lowHz of
    // −5000 becomes 433915000.
    const double centre = recording.hasCenterFrequency() ? recording.centerFrequency : 0.0;
    QJsonObject annotation;
    // JSON numbers are doubles, so sample positions stay exact only up to 2^53.
    annotation.insert(QStringLiteral("core:sample_start"), double(burst.start));
    annotation.insert(QStringLiteral("core:sample_count"), double(burst.samples));
    insertNumber(annotation, QStringLiteral("core:freq_lower_edge"), centre + burst.lowHz);
    insertNumber(annotation, QStringLiteral("core:freq_upper_edge"), centre + burst.highHz);
    annotation.insert(QStringLiteral("core:label"), label);
    annotation.insert(QStringLiteral("core:generator"), QStringLiteral("Tarvix"));
    insertNumber(annotation, QStringLiteral("tarvix:offset_hz"), burst.offsetHz);
    insertNumber(annotation, QStringLiteral("tarvix:bandwidth_hz"), burst.bandwidthHz);
    insertNumber(annotation, QStringLiteral("tarvix:snr_db"), burst.snrDb);
    insertNumber(annotation, QStringLiteral("tarvix:peak_dbfs"), burst.peakDbfs);
    insertNumber(annotation, QStringLiteral("tarvix:mean_dbfs"), burst.meanDbfs);
    // The modulation's name is written here as well, since core:label may carry another label.
    annotation.insert(QStringLiteral("tarvix:modulation"), modulationName(burst.modulation));
    insertNumber(annotation, QStringLiteral("tarvix:element_us"), burst.elementUs);
    insertNumber(annotation, QStringLiteral("tarvix:symbol_rate"), burst.symbolRate);
    annotation.insert(QStringLiteral("tarvix:cut"), burst.cut);
    return annotation;
}

QString sigmfDatatypeOf(int resolution)
{
    switch (resolution) {
    case ResolutionU8: return QStringLiteral("cu8");
    case ResolutionS8: return QStringLiteral("ci8");
    case ResolutionF32: return QStringLiteral("cf32_le");
    // Any code other than the three above is written as 16-bit integer pairs.
    default: return QStringLiteral("ci16_le");
    }
}

QByteArray sigmfMetaForBursts(const Recording &recording, const QVector<Burst> &bursts)
{
    QJsonArray annotations;
    for (const Burst &burst : bursts)
        annotations.append(burstAnnotation(recording, burst));
    // Annotations follow the order of the bursts given.
    return sigmfMetaWithAnnotations(recording, annotations);
}

QByteArray sigmfMetaWithAnnotations(const Recording &recording, const QJsonArray &annotations)
{
    QJsonObject global;
    global.insert(QStringLiteral("core:datatype"), sigmfDatatypeOf(recording.resolution));
    global.insert(QStringLiteral("core:sample_rate"), double(recording.sampleRate));
    global.insert(QStringLiteral("core:version"), QStringLiteral("1.0.0"));
    // Only the file's name, without its directory.
    global.insert(QStringLiteral("core:dataset"), QFileInfo(recording.path).fileName());
    global.insert(QStringLiteral("core:recorder"), QStringLiteral("Tarvix"));
    global.insert(QStringLiteral("core:description"), QStringLiteral("Bursts found by Tarvix"));

    QJsonObject capture;
    // The one capture covers the file from its first sample.
    capture.insert(QStringLiteral("core:sample_start"), 0);
    if (recording.hasCenterFrequency())
        capture.insert(QStringLiteral("core:frequency"), recording.centerFrequency);
    // The header's bytes ahead of the samples, left out when there are none.
    if (recording.dataOffset > 0)
        capture.insert(QStringLiteral("core:header_bytes"), double(recording.dataOffset));

    QJsonObject root;
    root.insert(QStringLiteral("global"), global);
    root.insert(QStringLiteral("captures"), QJsonArray{capture});
    root.insert(QStringLiteral("annotations"), annotations);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
