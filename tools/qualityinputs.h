// What the quality tools read: the truth make_bursts writes, whole files of records, and the
// per-package text of rtl_433's analyser. Header-only: each tool is one source file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <cmath>

namespace quality {

// Records and truths are small; a larger file is a wrong argument, not data.
inline bool readBytes(const QString &path, QByteArray &bytes, QString &error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        error = QStringLiteral("%1: %2").arg(path, info.exists() ? QStringLiteral("not a regular file") : QStringLiteral("no such file"));
        return false;
    }
    if (info.size() > (qint64(1) << 30)) {
        error = QStringLiteral("%1: larger than 1 GB").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    return true;
}

// NAME.truth.json → NAME: the records of every list sit beside it under their own suffixes.
inline QString truthBase(const QString &path)
{
    return path.endsWith(QLatin1String(".truth.json")) ? path.left(path.size() - 11) : path;
}

// The truth's top object with its sample rate, which every measure needs.
inline bool readTruthRoot(const QString &path, QJsonObject &root, double &sampleRate, QString &error)
{
    QByteArray bytes;
    if (!readBytes(path, bytes, error))
        return false;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (!doc.isObject()) {
        error = QStringLiteral("%1: not a truth file (%2)").arg(path, parseError.errorString());
        return false;
    }
    root = doc.object();
    sampleRate = root.value(QStringLiteral("sample_rate")).toDouble();
    if (!(sampleRate > 0)) {
        error = QStringLiteral("%1: no sample rate").arg(path);
        return false;
    }
    return true;
}

// rtl_433's analyser opens each package with "Detected OOK package @0.288745s" and gives its
// length as "Total count: ... (2105616 S)"; every other line of the package goes to onLine.
// Record needs modulation, start and samples.
template <typename Record, typename OnLine>
void readRtl433Packages(const QByteArray &bytes, double sampleRate, QVector<Record> &records, OnLine onLine)
{
    static const QRegularExpression detected(QStringLiteral("^Detected (OOK|FSK) package\\s+@([0-9.]+)s"));
    static const QRegularExpression total(QStringLiteral("^Total count:.*\\(\\s*(\\d+) S\\)"));
    int current = -1;  // an index: appending moves the records
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        QRegularExpressionMatch m = detected.match(line);
        if (m.hasMatch()) {
            Record r;
            r.modulation = m.captured(1).toLower();
            r.start = qint64(std::llround(m.captured(2).toDouble() * sampleRate));
            records.append(r);
            current = records.size() - 1;
        } else if (current >= 0) {
            if ((m = total.match(line)).hasMatch())
                records[current].samples = m.captured(1).toLongLong();
            else
                onLine(records[current], line);
        }
    }
}

} // namespace quality
