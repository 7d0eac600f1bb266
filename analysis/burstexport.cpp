/*
 * Cuts bursts out of a recording into SigMF pairs, with one data file and one metadata file per
 * burst. exportBurstPairs reads each burst with its margin through one open file and converts it
 * with samplesAs. It builds the metadata from the recording's global fields (recordingGlobal, then
 * pairGlobal) plus one capture and one annotation. It names the pair with burstPairName and writes
 * both files through writePair. The global object is built once and shared by every pair.
 */
#include "burstexport.h"

#include "blockfile.h"
#include "burstreading.h"
#include "burstsigmf.h"
#include "outputtarget.h"
#include "regularfile.h"
#include "sigmfmeta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtEndian>
#include <cmath>
#include <vector>

namespace {

bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

// A SigMF recording's own global fields, read again from its metadata; none for a raw recording.
QJsonObject recordingGlobal(const Recording &recording)
{
    // An empty object stands for no readable metadata: no path, not a regular file, or more than
    // maxSigmfMetaBytes.
    if (recording.metadataPath.isEmpty() || !isRegularFile(recording.metadataPath)
        || QFileInfo(recording.metadataPath).size() > maxSigmfMetaBytes)
        return QJsonObject();
    QFile file(recording.metadataPath);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    // Unparsable JSON, or a document without a global object, also yields an empty object, so the
    // pair then gets only the fields pairGlobal adds.
    return QJsonDocument::fromJson(file.read(maxSigmfMetaBytes)).object().value(QStringLiteral("global")).toObject();
}

// The global fields of a burst's pair: the recording's, with the pair's own datatype and rate
// and nothing that names or checks the recording's data.
QJsonObject pairGlobal(const QJsonObject &recordingFields, const Recording &recording, PairFormat format)
{
    QJsonObject global = recordingFields;
    // These fields describe or verify the recording's own data file, which the pair's data file
    // does not match.
    for (const char *key : {"core:dataset", "core:sha512", "core:metadata_only", "core:num_channels", "core:offset"})
        global.remove(QLatin1String(key));
    // Must agree with the bytes samplesAs writes for the same format: cf32_le takes 8 bytes a
    // sample, ci16_le takes 4.
    global.insert(QStringLiteral("core:datatype"), format == PairFormat::Cf32 ? QStringLiteral("cf32_le") : QStringLiteral("ci16_le"));
    global.insert(QStringLiteral("core:sample_rate"), double(recording.sampleRate));
    // Version and recorder are added only where the recording's global lacks them.
    if (!global.contains(QStringLiteral("core:version")))
        global.insert(QStringLiteral("core:version"), QStringLiteral("1.0.0"));
    if (!global.contains(QStringLiteral("core:recorder")))
        global.insert(QStringLiteral("core:recorder"), QStringLiteral("Tarvix"));
    global.insert(QStringLiteral("core:description"),
                  QStringLiteral("A burst of %1, cut out by Tarvix").arg(QFileInfo(recording.path).fileName()));
    return global;
}

QByteArray samplesAs(const std::vector<Complex32f> &samples, PairFormat format, double fullScale)
{
    QByteArray bytes;
    if (format == PairFormat::Cf32) {
        const float scale = float(1.0 / fullScale);
        bytes.resize(int(samples.size() * 8));
        char *out = bytes.data();
        for (const Complex32f &s : samples) {
            qToLittleEndian<float>(s.re * scale, out);
            qToLittleEndian<float>(s.im * scale, out + 4);
            out += 8;
        }
        return bytes;
    }
    // fullScale maps to 32768; values are rounded and clamped to the int16 range, and NaN or
    // infinity is written as 0. At fullScale 1.0, 0.5 gives 16384 and 1.0 clamps to 32767.
    const double scale = 32768.0 / fullScale;
    bytes.resize(int(samples.size() * 4));
    char *out = bytes.data();
    const auto toInt16 = [](double v) {
        return qint16(std::isfinite(v) ? std::max(-32768.0, std::min(32767.0, std::round(v))) : 0.0);
    };
    for (const Complex32f &s : samples) {
        qToLittleEndian<qint16>(toInt16(s.re * scale), out);
        qToLittleEndian<qint16>(toInt16(s.im * scale), out + 2);
        out += 4;
    }
    return bytes;
}

// Both files written in full beside their places before either takes it.
bool writePair(const QString &base, const QByteArray &data, const QByteArray &meta, const QVector<InputFile> &inputs,
               QString *reason)
{
    OutputTarget dataFile(base + QStringLiteral(".sigmf-data"));
    OutputTarget metaFile(base + QStringLiteral(".sigmf-meta"));
    // Both targets are checked before either is opened, so a refused metadata path leaves no data
    // file begun.
    QString refusal = dataFile.refusal(inputs);
    if (refusal.isEmpty())
        refusal = metaFile.refusal(inputs);
    if (!refusal.isEmpty())
        return fail(reason, refusal);
    const auto failed = [&](const OutputTarget &target) {
        dataFile.cancel();
        metaFile.cancel();
        return fail(reason, QStringLiteral("%1: %2").arg(target.path(), target.reason()));
    };
    if (!dataFile.open() || !dataFile.write(data))
        return failed(dataFile);
    if (!metaFile.open() || !metaFile.write(meta))
        return failed(metaFile);
    if (!dataFile.commit())
        return failed(dataFile);
    // The data file is committed first; if the metadata's commit then fails, the committed data
    // file is removed when it was not written in place.
    if (!metaFile.commit()) {
        if (!dataFile.writesInPlace())
            QFile::remove(dataFile.writtenPath());
        return fail(reason, QStringLiteral("%1: %2").arg(metaFile.path(), metaFile.reason()));
    }
    return true;
}

} // namespace

// Keeps letters, digits, '-' and '.', and folds each run of other characters into one '_'. It
// trims '_' and '.' from both ends before and after capping the length at 48, so "A/B burst #3."
// becomes "A_B_burst_3".
QString fileNameSafe(const QString &label)
{
    QString safe;
    for (const QChar c : label) {
        const bool keep = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.');
        if (keep)
            safe += c;
        else if (!safe.endsWith(QLatin1Char('_')))
            safe += QLatin1Char('_');
    }
    const auto trimEnds = [](QString &s) {
        while (!s.isEmpty() && (s.front() == QLatin1Char('_') || s.front() == QLatin1Char('.')))
            s.remove(0, 1);
        while (!s.isEmpty() && (s.back() == QLatin1Char('_') || s.back() == QLatin1Char('.')))
            s.chop(1);
    };
    trimEnds(safe);
    safe.truncate(48);
    trimEnds(safe);
    return safe;
}

QString burstPairName(const Recording &recording, const AnnotatedBurst &burst)
{
    // The start is zero-padded to the width of the larger of the sample count and the start, so
    // the names of one recording sort by start: with 1000000 samples, start 4200 becomes 0004200.
    const int digits = int(QString::number(std::max<qint64>(recording.sampleCount, burst.burst.start)).size());
    QString what = fileNameSafe(burst.label);
    // Without a usable label, the name falls back to the modulation's name, prefixed with e.g.
    // kind3_ when the kind is above 0.
    if (what.isEmpty())
        what = (burst.kind > 0 ? QStringLiteral("kind%1_").arg(burst.kind) : QString()) + modulationName(burst.burst.modulation);
    return QStringLiteral("%1_%2_%3")
        .arg(QFileInfo(recording.path).completeBaseName())
        .arg(burst.burst.start, digits, 10, QLatin1Char('0'))
        .arg(what);
}

bool exportBurstPairs(const Recording &recording, const QVector<AnnotatedBurst> &bursts, const QString &folder,
                      const BurstExportSettings &settings, QStringList *written, QString *reason,
                      JobProgress *progress)
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(reason, QStringLiteral("%1: cannot be made as a folder").arg(folder));
    QString why;
    QFile file(recording.path);
    if (!isRegularFile(recording.path, &why) || !file.open(QIODevice::ReadOnly))
        return fail(reason, QStringLiteral("%1: %2").arg(recording.path, why.isEmpty() ? file.errorString() : why));
    QVector<InputFile> inputs = {{recording.path, QStringLiteral("the recording")}};
    if (!recording.metadataPath.isEmpty())
        inputs.append({recording.metadataPath, QStringLiteral("the recording's metadata")});
    const QJsonObject global = pairGlobal(recordingGlobal(recording), recording, settings.format);
    // The margin in samples, with a negative margin counted as 0: 0.001 s at 2000000 samples per
    // second gives 2000.
    const qint64 margin = qint64(std::llround(std::max(0.0, settings.marginS) * double(recording.sampleRate)));
    std::vector<Complex32f> samples;
    QSet<QString> taken;
    for (int i = 0; i < bursts.size(); ++i) {
        // Cancelling ends the export with true; pairs already written stay and are listed in
        // written.
        if (progress && !progress->advance(i, bursts.size()))
            return true;
        const AnnotatedBurst &b = bursts[i];
        // The cut is clamped to the recording, so near either end the margin is shorter.
        const qint64 first = std::max<qint64>(0, b.burst.start - margin);
        const qint64 end = std::min(recording.sampleCount, b.burst.start + b.burst.samples + margin);
        if (end <= first || end - first > largestDecodedBurst)
            continue;  // beyond the data now, or too long to hold
        samples.assign(size_t(end - first), Complex32f{0.0f, 0.0f});
        readSampleRun(file, recording, first, end - first, samples.data());

        AnnotatedBurst shifted = b;
        // The pair's annotation counts from the cut's first sample: start 5000 with a 2000-sample
        // margin gives 2000, while the original start goes in tarvix:recording_start.
        shifted.burst.start -= first;
        QJsonObject capture;
        capture.insert(QStringLiteral("core:sample_start"), 0);
        if (recording.hasCenterFrequency())
            capture.insert(QStringLiteral("core:frequency"), recording.centerFrequency);
        QJsonObject root;
        root.insert(QStringLiteral("global"), global);
        root.insert(QStringLiteral("captures"), QJsonArray{capture});
        QJsonArray annotations = burstAnnotations(recording, {shifted});
        QJsonObject annotation = annotations[0].toObject();
        annotation.insert(QStringLiteral("tarvix:recording_start"), double(b.burst.start));
        root.insert(QStringLiteral("annotations"), QJsonArray{annotation});

        // Two bursts at once on separate frequencies may start on one sample.
        QString name = burstPairName(recording, b);
        // A repeated name gets _2, _3 and so on, until it is unused within this export.
        for (int n = 2; taken.contains(name); ++n)
            name = burstPairName(recording, b) + QStringLiteral("_%1").arg(n);
        taken.insert(name);
        const QString base = QDir(folder).filePath(name);
        // A failed pair stops the export at once, with the reason from writePair; earlier pairs
        // stay written.
        if (!writePair(base, samplesAs(samples, settings.format, fullScaleOf(recording.resolution)),
                       QJsonDocument(root).toJson(QJsonDocument::Indented), inputs, reason))
            return false;
        if (written)
            written->append(base);
    }
    return true;
}
