// Measures burst lists against the truth that make_bursts writes beside each recording:
//   burst_quality [--records KIND:SUFFIX[:NAME]]... [--by class|keying|coding] [--snr band|full]
//                 [--verbose] [--brief] [--kinds] TRUTH.json...
// The records of NAME.truth.json are read from NAME + SUFFIX; KIND is `json` (one JSON object
// per line with start, samples, offset_hz, bandwidth_hz, modulation, symbol_rate, snr_db, cut:
// the output of `tarvix-cli bursts --json`) or `rtl433` (the text that `rtl_433 -A` prints).
// Default: --records json:.bursts.jsonl:tarvix. KIND `truth` takes the truth itself as the
// list (use the suffix .truth.json), which must score 100 % everywhere: a check of the measuring. A missing records file leaves that recording
// out of that list's figures (and says so).
//
// A record matches a true burst when their spans share at least one sample and their bands
// overlap, each band widened by max(200 Hz, sample rate / 1024) on both sides; the record's
// band is offset_hz ± bandwidth_hz / 2 (a point when the bandwidth is unknown), and a record
// without a frequency matches on time alone. Per class (or keying, or coding) and SNR band:
//  - recall: true bursts matched by at least one record;
//  - precision: records matching a true burst, among the records of that row (a record that
//    matches nothing counts in the row of its own class and SNR);
//  - one record: true bursts matched by exactly one record that matches no other true burst;
// and over the bursts found, with the record sharing most samples with the burst:
//  - start, end: within max(1 % of the duration, one element (1 / symbol rate), 1 sample);
//  - centre: offset within max(2 % of the bandwidth, 200 Hz) of the 99 % band's centre or of the
//    carrier (for FSK the tones' midpoint; the band's centre follows the balance of the data);
//  - class right; rate: symbol rate within 2 % (bursts with a rate only).
// The side-by-side lines give the figures the targets name (above 10 and 12 dB in the band).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>
#include <QVector>

#include "qualityinputs.h"
#include "qualitytables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

struct TrueBurst
{
    qint64 start = 0;
    qint64 samples = 0;
    double offset = 0;   // the 99 % band's centre
    double carrier = 0;  // the carrier, or the tones' midpoint
    double low = 0;
    double high = 0;
    double bandwidth = 0;
    QString modulation;
    QString keying;
    QString coding;
    double symbolRate = 0;  // 0 when the burst has none
    double snr = 0;      // in the burst's band
    double fullSnr = 0;  // in the recording's band
    bool cut = false;
    int device = 0;      // survey: the device that sent it
};

struct Record
{
    qint64 start = 0;
    qint64 samples = 0;
    bool hasOffset = false;
    double offset = 0;
    double bandwidth = 0;  // 0 when unknown
    QString modulation;
    double symbolRate = 0; // 0 when unknown
    bool hasSnr = false;
    double snr = 0;
    bool cut = false;
    int kind = 0;          // tarvix-cli bursts --kinds
};

struct Truth
{
    QString path;
    QString base;  // the path without ".truth.json"
    double sampleRate = 0;
    QVector<TrueBurst> bursts;
};

bool fail(const QString &text)
{
    std::fprintf(stderr, "burst_quality: %s\n", qPrintable(text));
    return false;
}

bool readBytes(const QString &path, QByteArray &bytes)
{
    QString error;
    return quality::readBytes(path, bytes, error) || fail(error);
}

bool readTruth(const QString &path, Truth &truth)
{
    QJsonObject root;
    QString error;
    if (!quality::readTruthRoot(path, root, truth.sampleRate, error))
        return fail(error);
    truth.path = path;
    truth.base = quality::truthBase(path);
    for (const QJsonValue &v : root.value(QStringLiteral("bursts")).toArray()) {
        const QJsonObject o = v.toObject();
        TrueBurst b;
        b.start = qint64(o.value(QStringLiteral("start")).toDouble());
        b.samples = qint64(o.value(QStringLiteral("samples")).toDouble());
        b.offset = o.value(QStringLiteral("offset_hz")).toDouble();
        b.carrier = o.value(QStringLiteral("carrier_hz")).toDouble(b.offset);
        b.low = o.value(QStringLiteral("band_low_hz")).toDouble();
        b.high = o.value(QStringLiteral("band_high_hz")).toDouble();
        b.bandwidth = o.value(QStringLiteral("bandwidth_hz")).toDouble();
        b.modulation = o.value(QStringLiteral("modulation")).toString();
        b.keying = o.value(QStringLiteral("keying")).toString();
        b.coding = o.value(QStringLiteral("coding")).toString();
        b.symbolRate = o.value(QStringLiteral("symbol_rate")).toDouble(0);
        b.snr = o.value(QStringLiteral("snr_db")).toDouble();
        b.fullSnr = b.snr + 10 * std::log10(o.value(QStringLiteral("noise_bandwidth_hz")).toDouble() / truth.sampleRate);
        b.cut = o.value(QStringLiteral("cut")).toBool();
        b.device = o.value(QStringLiteral("device")).toInt();
        truth.bursts.append(b);
    }
    return true;
}

const QStringList contractKeys = {
    QStringLiteral("path"), QStringLiteral("start"), QStringLiteral("samples"), QStringLiteral("time_s"),
    QStringLiteral("duration_s"), QStringLiteral("offset_hz"), QStringLiteral("frequency_hz"),
    QStringLiteral("bandwidth_hz"), QStringLiteral("snr_db"), QStringLiteral("peak_dbfs"),
    QStringLiteral("mean_dbfs"), QStringLiteral("modulation"), QStringLiteral("element_us"),
    QStringLiteral("symbol_rate"), QStringLiteral("cut")};
const QStringList classes = {QStringLiteral("ook"), QStringLiteral("fsk"), QStringLiteral("psk"), QStringLiteral("cw"),
                             QStringLiteral("unknown")};

// JSON lines; a line that breaks the output's promises (keys, types, class words) is counted
// and described once, and what can be read of it is used.
bool readJsonRecords(const QString &path, QVector<Record> &records, QStringList &complaints)
{
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return false;
    int lineNumber = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        ++lineNumber;
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (!doc.isObject()) {
            complaints << QStringLiteral("%1:%2: not a JSON object").arg(path).arg(lineNumber);
            continue;
        }
        const QJsonObject o = doc.object();
        QStringList keys = o.keys();
        keys.removeOne(QStringLiteral("kind"));  // with --kinds
        keys.removeOne(QStringLiteral("label"));
        QStringList missing;
        for (const QString &key : contractKeys)
            if (!keys.removeOne(key))
                missing << key;
        if (!missing.isEmpty() || !keys.isEmpty())
            complaints << QStringLiteral("%1:%2: keys missing [%3], keys extra [%4]")
                              .arg(path).arg(lineNumber).arg(missing.join(QLatin1Char(','))).arg(keys.join(QLatin1Char(',')));
        const QJsonValue start = o.value(QStringLiteral("start"));
        const QJsonValue samples = o.value(QStringLiteral("samples"));
        if (!start.isDouble() || !samples.isDouble() || start.toDouble() != std::floor(start.toDouble())
            || samples.toDouble() != std::floor(samples.toDouble()) || samples.toDouble() < 0) {
            complaints << QStringLiteral("%1:%2: start and samples are not whole numbers").arg(path).arg(lineNumber);
            continue;
        }
        Record r;
        r.start = qint64(start.toDouble());
        r.samples = qint64(samples.toDouble());
        const QJsonValue offset = o.value(QStringLiteral("offset_hz"));
        r.hasOffset = offset.isDouble();
        r.offset = offset.toDouble();
        r.bandwidth = std::max(0.0, o.value(QStringLiteral("bandwidth_hz")).toDouble(0));
        r.modulation = o.value(QStringLiteral("modulation")).toString();
        if (!classes.contains(r.modulation))
            complaints << QStringLiteral("%1:%2: modulation \"%3\" is not a class").arg(path).arg(lineNumber).arg(r.modulation);
        r.symbolRate = std::max(0.0, o.value(QStringLiteral("symbol_rate")).toDouble(0));
        r.hasSnr = o.value(QStringLiteral("snr_db")).isDouble();
        r.snr = o.value(QStringLiteral("snr_db")).toDouble();
        if (!o.value(QStringLiteral("cut")).isBool())
            complaints << QStringLiteral("%1:%2: cut is not true or false").arg(path).arg(lineNumber);
        r.cut = o.value(QStringLiteral("cut")).toBool();
        r.kind = o.value(QStringLiteral("kind")).toInt();
        records.append(r);
    }
    return true;
}

// rtl_433's analyser prints, per package:
//   Detected OOK package	@0.288745s
//   Total count:   57,  width: 2105.62 ms		(2105616 S)
//   Frequency offsets [F1, F2]:     196,      0	(+3.0 kHz, +0.0 kHz)
//   Attempting demodulation... short_width: 26, long_width: ...   (microseconds)
//   RSSI: -19.0 dB SNR: 23.1 dB Noise: -42.1 dB
// The start is the time times the rate; the frequency F1 for OOK, the mean of F1 and F2 for FSK.
bool readRtl433Records(const QString &path, double sampleRate, QVector<Record> &records, QStringList &complaints)
{
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return false;
    static const QRegularExpression offsets(QStringLiteral("^Frequency offsets \\[F1, F2\\]:.*\\(([-+0-9.]+) kHz, ([-+0-9.]+) kHz\\)"));
    static const QRegularExpression widths(QStringLiteral("short_width: ([0-9.]+)"));
    static const QRegularExpression level(QStringLiteral("^RSSI: .* SNR: ([-0-9.]+) dB"));
    quality::readRtl433Packages(bytes, sampleRate, records, [](Record &current, const QString &line) {
        QRegularExpressionMatch m;
        if ((m = offsets.match(line)).hasMatch()) {
            const double f1 = m.captured(1).toDouble() * 1e3;
            const double f2 = m.captured(2).toDouble() * 1e3;
            current.hasOffset = true;
            current.offset = current.modulation == QLatin1String("fsk") ? (f1 + f2) / 2 : f1;
        } else if ((m = level.match(line)).hasMatch()) {
            current.hasSnr = true;
            current.snr = m.captured(1).toDouble();
        } else if ((m = widths.match(line)).hasMatch()) {
            const double us = m.captured(1).toDouble();
            if (us > 0)
                current.symbolRate = 1e6 / us;
        }
    });
    for (const Record &r : records)
        if (r.samples <= 0)
            complaints << QStringLiteral("%1: a package at sample %2 without its width").arg(path).arg(r.start);
    return true;
}

// The truth itself as a list: what a perfect detector would print, to check the measuring.
QVector<Record> recordsOfTruth(const Truth &truth)
{
    QVector<Record> records;
    for (const TrueBurst &t : truth.bursts) {
        Record r;
        r.start = t.start;
        r.samples = t.samples;
        r.hasOffset = true;
        r.offset = t.offset;
        r.bandwidth = t.bandwidth;
        r.modulation = t.modulation;
        r.symbolRate = t.symbolRate;
        r.hasSnr = true;
        r.snr = t.snr;
        r.cut = t.cut;
        records.append(r);
    }
    return records;
}

// ---- matching ----

double guard(double sampleRate) { return std::max(200.0, sampleRate / 1024); }

bool matches(const Record &r, const TrueBurst &t, double sampleRate)
{
    if (r.start >= t.start + t.samples || t.start >= r.start + std::max<qint64>(1, r.samples))
        return false;
    if (!r.hasOffset)
        return true;
    const double g = guard(sampleRate);
    const double low = r.offset - r.bandwidth / 2 - g;
    const double high = r.offset + r.bandwidth / 2 + g;
    return low <= t.high + g && t.low - g <= high;
}

qint64 sharedSamples(const Record &r, const TrueBurst &t)
{
    return std::min(r.start + r.samples, t.start + t.samples) - std::max(r.start, t.start);
}

struct Tally
{
    int bursts = 0;
    int found = 0;
    int single = 0;
    int startRight = 0;
    int endRight = 0;
    int centreRight = 0;
    int classRight = 0;
    int withRate = 0;
    int rateRight = 0;
    int recordsMatched = 0;
    int recordsFalse = 0;
    int cutBursts = 0;
    int cutFlagged = 0;

    void add(const Tally &o)
    {
        bursts += o.bursts; found += o.found; single += o.single; startRight += o.startRight; endRight += o.endRight;
        centreRight += o.centreRight; classRight += o.classRight; withRate += o.withRate; rateRight += o.rateRight;
        recordsMatched += o.recordsMatched; recordsFalse += o.recordsFalse; cutBursts += o.cutBursts; cutFlagged += o.cutFlagged;
    }
};

// The rows' SNR bands: of the SNR in the burst's band (the truth's snr_db), or with --snr full
// of its SNR in the whole recording's band, where full-band detectors have their threshold.
bool fullBandRows = false;
const QStringList bandNames = {QStringLiteral("6-10"), QStringLiteral("10-15"), QStringLiteral("15-20"), QStringLiteral("20-30")};
const QStringList fullBandNames = {QStringLiteral("below 0 (full band)"), QStringLiteral("0-10 (full band)"),
                                   QStringLiteral("10-20 (full band)"), QStringLiteral("20 and up (full band)")};

int snrBand(double snr)
{
    const double edges[] = {10, 15, 20};
    const double fullEdges[] = {0, 10, 20};
    for (int i = 0; i < 3; ++i)
        if (snr < (fullBandRows ? fullEdges[i] : edges[i]))
            return i;
    return 3;
}

QString groupOf(const TrueBurst &t, const QString &by)
{
    if (by == QLatin1String("keying"))
        return t.keying;
    if (by == QLatin1String("coding"))
        return t.coding.isEmpty() ? t.keying : t.keying + QLatin1Char('/') + t.coding;
    return t.modulation;
}

struct Cell
{
    QString group;
    int band = 0;
    bool operator<(const Cell &o) const { return group != o.group ? group < o.group : band < o.band; }
};

struct Score
{
    QMap<Cell, Tally> cells;
    Tally above10;
    Tally above12;
    int recordings = 0;
    int skipped = 0;
    int records = 0;
    QStringList complaints;
    QStringList misses;  // with --verbose
};

void scoreRecording(const Truth &truth, const QVector<Record> &records, const QString &by, Score &score, bool verbose)
{
    const double fs = truth.sampleRate;
    QVector<QVector<int>> candidates(truth.bursts.size());
    QVector<QVector<int>> matchedBy(records.size());
    for (int i = 0; i < truth.bursts.size(); ++i)
        for (int j = 0; j < records.size(); ++j)
            if (matches(records[j], truth.bursts[i], fs)) {
                candidates[i].append(j);
                matchedBy[j].append(i);
            }
    score.records += records.size();
    // Each burst's and record's counts go to its row and to the totals above 10 and 12 dB.
    const auto addTo = [&](const Cell &cell, double snr, const Tally &one) {
        score.cells[cell].add(one);
        if (snr >= 10)
            score.above10.add(one);
        if (snr >= 12)
            score.above12.add(one);
    };
    for (int i = 0; i < truth.bursts.size(); ++i) {
        const TrueBurst &t = truth.bursts[i];
        Tally one;
        one.bursts = 1;
        one.cutBursts = t.cut;
        if (!candidates[i].isEmpty()) {
            one.found = 1;
            one.single = candidates[i].size() == 1 && matchedBy[candidates[i].first()].size() == 1;
            int best = candidates[i].first();
            for (int j : candidates[i])
                if (sharedSamples(records[j], t) > sharedSamples(records[best], t))
                    best = j;
            const Record &r = records[best];
            const double element = t.symbolRate > 0 ? fs / t.symbolRate : 0;
            const double tolerance = std::max({0.01 * double(t.samples), element, 1.0});
            one.startRight = std::abs(double(r.start - t.start)) <= tolerance;
            one.endRight = std::abs(double((r.start + r.samples) - (t.start + t.samples))) <= tolerance;
            const double centreTolerance = std::max(0.02 * t.bandwidth, 200.0);
            one.centreRight = r.hasOffset && (std::abs(r.offset - t.offset) <= centreTolerance
                                              || std::abs(r.offset - t.carrier) <= centreTolerance);
            one.classRight = r.modulation == t.modulation;
            one.withRate = t.symbolRate > 0;
            one.rateRight = t.symbolRate > 0 && r.symbolRate > 0 && std::abs(r.symbolRate - t.symbolRate) <= 0.02 * t.symbolRate;
            one.cutFlagged = t.cut && r.cut;
        }
        addTo(Cell{groupOf(t, by), snrBand(fullBandRows ? t.fullSnr : t.snr)}, t.snr, one);
        if (verbose && candidates[i].size() != 1)
            score.misses << QStringLiteral("%1: %2 records for %3 %4 at %5 +%6, %7 Hz, %8 dB")
                                .arg(truth.base).arg(candidates[i].size()).arg(t.keying, t.coding).arg(t.start)
                                .arg(t.samples).arg(t.offset, 0, 'f', 0).arg(t.snr, 0, 'f', 1);
    }
    for (int j = 0; j < records.size(); ++j) {
        const Record &r = records[j];
        Tally one;
        if (matchedBy[j].isEmpty()) {
            // Counted in the row of the class it claims at the SNR it reports.
            one.recordsFalse = 1;
            const QString group = classes.contains(r.modulation) ? r.modulation : QStringLiteral("unknown");
            const Cell cell{by == QLatin1String("class") ? group : group + QStringLiteral(" (claimed)"), snrBand(r.hasSnr ? r.snr : 0)};
            addTo(cell, r.hasSnr ? r.snr : 0, one);
            if (verbose)
                score.misses << QStringLiteral("%1: false record %2 at %3 +%4, %5 Hz").arg(truth.base, r.modulation)
                                    .arg(r.start).arg(r.samples).arg(r.offset, 0, 'f', 0);
            continue;
        }
        one.recordsMatched = 1;
        int best = matchedBy[j].first();
        for (int i : matchedBy[j])
            if (sharedSamples(r, truth.bursts[i]) > sharedSamples(r, truth.bursts[best]))
                best = i;
        const TrueBurst &t = truth.bursts[best];
        addTo(Cell{groupOf(t, by), snrBand(fullBandRows ? t.fullSnr : t.snr)}, t.snr, one);
    }
}

using quality::percent;

QString row(const QString &group, const QString &band, const Tally &t)
{
    const QStringList cells = {group, band, QString::number(t.bursts), percent(t.found, t.bursts),
                               percent(t.recordsMatched, t.recordsMatched + t.recordsFalse), percent(t.single, t.bursts),
                               percent(t.startRight, t.found), percent(t.endRight, t.found), percent(t.centreRight, t.found),
                               percent(t.classRight, t.found), percent(t.rateRight, t.withRate)};
    return quality::tableRow(cells);
}

Tally sum(const Score &score, const std::function<bool(const Cell &)> &take)
{
    return quality::sumOf<Tally>(score.cells, take);
}

void printTable(const QString &name, const Score &score)
{
    std::printf("\n### %s: %d recordings (%d left out: no records), %d records\n\n", qPrintable(name),
                score.recordings, score.skipped, score.records);
    std::printf("| group | SNR dB | bursts | recall | precision | one record | start | end | centre | class | rate |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    QStringList groups;
    for (auto it = score.cells.constBegin(); it != score.cells.constEnd(); ++it)
        if (!groups.contains(it.key().group))
            groups << it.key().group;
    for (const QString &g : groups) {
        for (int band = 0; band < 4; ++band)
            if (score.cells.contains(Cell{g, band}))
                std::printf("%s\n", qPrintable(row(g, (fullBandRows ? fullBandNames : bandNames)[band], score.cells.value(Cell{g, band}))));
        std::printf("%s\n", qPrintable(row(g, QStringLiteral("all"), sum(score, [&](const Cell &c) { return c.group == g; }))));
    }
    for (int band = 0; band < 4; ++band)
        std::printf("%s\n", qPrintable(row(QStringLiteral("all"), (fullBandRows ? fullBandNames : bandNames)[band],
                                           sum(score, [&](const Cell &c) { return c.band == band; }))));
    std::printf("%s\n", qPrintable(row(QStringLiteral("**all**"), QStringLiteral("all"), sum(score, [](const Cell &) { return true; }))));
    const Tally all = sum(score, [](const Cell &) { return true; });
    if (all.cutBursts > 0)
        std::printf("\nCut bursts flagged cut: %s %% of %d found.\n", qPrintable(percent(all.cutFlagged, all.cutBursts)), all.cutBursts);
}


// ---- kinds ----

// Grouping into kinds against the devices of survey recordings. Each record stands for the true
// burst it matches with most shared samples (records matching none are left out); "clean" counts
// only the records that match exactly one true burst (not two devices' bursts run together).
struct KindScore
{
    int records = 0;
    int pure = 0;                // records of their kind's most common device
    int devices = 0;
    int devicesInTwo = 0;        // devices whose records fall in at most 2 kinds
    int devicesAt95 = 0;         // devices with at least 95 % of their records in their largest kind
    double lowestShare = 1.0;    // the smallest share of a device's records in its largest kind
    int kinds = 0;

    void add(const KindScore &o)
    {
        records += o.records; pure += o.pure; devices += o.devices; devicesInTwo += o.devicesInTwo;
        devicesAt95 += o.devicesAt95; lowestShare = std::min(lowestShare, o.lowestShare); kinds += o.kinds;
    }
};

KindScore scoreKinds(const Truth &truth, const QVector<Record> &records, bool cleanOnly, bool verbose)
{
    QMap<int, QMap<int, int>> devicesOfKind, kindsOfDevice;
    for (const Record &r : records) {
        int best = -1, matched = 0;
        qint64 most = 0;
        for (int i = 0; i < truth.bursts.size(); ++i) {
            if (!matches(r, truth.bursts[i], truth.sampleRate))
                continue;
            ++matched;
            const qint64 shared = sharedSamples(r, truth.bursts[i]);
            if (best < 0 || shared > most) {
                best = i;
                most = shared;
            }
        }
        if (best < 0 || (cleanOnly && matched != 1))
            continue;
        const int device = truth.bursts[best].device;
        devicesOfKind[r.kind][device] += 1;
        kindsOfDevice[device][r.kind] += 1;
    }
    KindScore score;
    score.kinds = devicesOfKind.size();
    for (const QMap<int, int> &devices : devicesOfKind) {
        int most = 0;
        for (int n : devices) {
            score.records += n;
            most = std::max(most, n);
        }
        score.pure += most;
    }
    for (auto it = kindsOfDevice.constBegin(); it != kindsOfDevice.constEnd(); ++it) {
        int total = 0, most = 0;
        for (int n : it.value()) {
            total += n;
            most = std::max(most, n);
        }
        const double share = double(most) / total;
        ++score.devices;
        score.devicesInTwo += it.value().size() <= 2;
        score.devicesAt95 += share >= 0.95;
        score.lowestShare = std::min(score.lowestShare, share);
        if (verbose) {
            QStringList parts;
            for (auto k = it.value().constBegin(); k != it.value().constEnd(); ++k)
                parts << QStringLiteral("kind %1: %2").arg(k.key()).arg(k.value());
            std::printf("  %s device %d: %d records, %s\n", qPrintable(QFileInfo(truth.base).fileName()), it.key(), total,
                        qPrintable(parts.join(QStringLiteral(", "))));
        }
    }
    return score;
}

QString kindRow(const QString &name, const KindScore &s)
{
    return QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 / %7 | %8 / %7 | %9 |")
        .arg(name).arg(s.records).arg(s.kinds).arg(percent(s.pure, s.records)).arg(s.devices)
        .arg(s.devicesInTwo).arg(s.devices).arg(s.devicesAt95).arg(percent(qRound(s.lowestShare * 1000), 1000));
}

// One table of the grouping per list of records: per recording, then all, then clean records only.
void printKinds(const QString &list, const QVector<Truth> &truths, const QString &suffix, bool verbose)
{
    std::printf("\n### Kinds: %s\n\n| recording | records | kinds | pure | devices | in ≤ 2 kinds | ≥ 95 %% in largest | "
                "lowest share in largest |\n|---|---:|---:|---:|---:|---:|---:|---:|\n", qPrintable(list));
    KindScore all, clean;
    for (const Truth &truth : truths) {
        QVector<Record> records;
        QStringList complaints;
        if (!QFileInfo::exists(truth.base + suffix) || !readJsonRecords(truth.base + suffix, records, complaints))
            continue;
        const KindScore s = scoreKinds(truth, records, false, verbose);
        std::printf("%s\n", qPrintable(kindRow(QFileInfo(truth.base).fileName(), s)));
        all.add(s);
        clean.add(scoreKinds(truth, records, true, false));
    }
    std::printf("%s\n%s\n", qPrintable(kindRow(QStringLiteral("**all**"), all)),
                qPrintable(kindRow(QStringLiteral("all, records of one burst"), clean)));
}

struct Detector
{
    QString kind;
    QString suffix;
    QString name;
};

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures burst lists against generated truth."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("records"), QStringLiteral("A burst list to measure: KIND (json, rtl433 or truth), the suffix of its files beside each truth's base, a name."),
         QStringLiteral("KIND:SUFFIX[:NAME]")},
        {QStringLiteral("by"), QStringLiteral("Rows by class (default), keying or coding."), QStringLiteral("WHAT"), QStringLiteral("class")},
        {QStringLiteral("verbose"), QStringLiteral("List every miss, split and false record.")},
        {QStringLiteral("brief"), QStringLiteral("Only the side-by-side lines, no table per list.")},
        {QStringLiteral("snr"), QStringLiteral("Rows by the SNR in the burst's band (default) or in the full band."), QStringLiteral("band|full"), QStringLiteral("band")},
        {QStringLiteral("kinds"), QStringLiteral("Measure the grouping into kinds of json lists (tarvix-cli bursts --kinds --json) against the truth's devices instead.")},
    });
    parser.addPositionalArgument(QStringLiteral("TRUTH"), QStringLiteral("Truth files (NAME.truth.json)."), QStringLiteral("TRUTH..."));
    parser.process(app);
    const QString by = parser.value(QStringLiteral("by"));
    if (by != QLatin1String("class") && by != QLatin1String("keying") && by != QLatin1String("coding")) {
        fail(QStringLiteral("--by must be class, keying or coding"));
        return 2;
    }
    QVector<Detector> detectors;
    QStringList listings = parser.values(QStringLiteral("records"));
    if (listings.isEmpty())
        listings << QStringLiteral("json:.bursts.jsonl:tarvix");
    for (const QString &listing : listings) {
        const QStringList parts = listing.split(QLatin1Char(':'));
        const QStringList kinds = {QStringLiteral("json"), QStringLiteral("rtl433"), QStringLiteral("truth")};
        if (parts.size() < 2 || !kinds.contains(parts[0]) || parts[1].isEmpty()) {
            fail(QStringLiteral("--records %1: give json, rtl433 or truth, a suffix and optionally a name").arg(listing));
            return 2;
        }
        detectors.append(Detector{parts[0], parts[1], parts.value(2, parts[1])});
    }
    QVector<Truth> truths;
    for (const QString &path : parser.positionalArguments()) {
        Truth truth;
        if (!readTruth(path, truth))
            return 2;
        truths.append(truth);
    }
    if (truths.isEmpty()) {
        fail(QStringLiteral("give at least one truth file (see --help)"));
        return 2;
    }
    const bool verbose = parser.isSet(QStringLiteral("verbose"));
    if (parser.isSet(QStringLiteral("kinds"))) {
        for (const Detector &d : detectors)
            if (d.kind == QLatin1String("json"))
                printKinds(d.name, truths, d.suffix, verbose);
        return 0;
    }
    fullBandRows = parser.value(QStringLiteral("snr")) == QLatin1String("full");
    QVector<Score> scores(detectors.size());
    for (int d = 0; d < detectors.size(); ++d) {
        for (const Truth &truth : truths) {
            const QString path = truth.base + detectors[d].suffix;
            if (!QFileInfo::exists(path)) {
                ++scores[d].skipped;
                continue;
            }
            QVector<Record> records;
            const QString &kind = detectors[d].kind;
            const bool read = kind == QLatin1String("json")     ? readJsonRecords(path, records, scores[d].complaints)
                              : kind == QLatin1String("rtl433") ? readRtl433Records(path, truth.sampleRate, records, scores[d].complaints)
                                                                : (records = recordsOfTruth(truth), true);
            if (!read)
                return 2;
            ++scores[d].recordings;
            scoreRecording(truth, records, by, scores[d], verbose);
        }
    }
    for (int d = 0; d < detectors.size() && !parser.isSet(QStringLiteral("brief")); ++d) {
        printTable(detectors[d].name, scores[d]);
        const QStringList &complaints = scores[d].complaints;
        if (!complaints.isEmpty())
            std::printf("\n%d lines break the output's promises; the first: %s\n", int(complaints.size()), qPrintable(complaints.first()));
        if (verbose)
            for (const QString &line : scores[d].misses)
                std::printf("  %s\n", qPrintable(line));
    }
    // The figures the targets name, one line per list.
    std::printf("\n### Side by side\n\n| list | recordings | bursts | records | recall | recall ≥ 10 dB | precision ≥ 10 dB | "
                "one record ≥ 10 dB | start | end | centre | class ≥ 12 dB | rate |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int d = 0; d < detectors.size(); ++d) {
        const Score &s = scores[d];
        const Tally all = sum(s, [](const Cell &) { return true; });
        const Tally &strong = s.above10;
        const Tally &stronger = s.above12;
        std::printf("| %s | %d | %d | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", qPrintable(detectors[d].name),
                    s.recordings, all.bursts, s.records, qPrintable(percent(all.found, all.bursts)),
                    qPrintable(percent(strong.found, strong.bursts)),
                    qPrintable(percent(strong.recordsMatched, strong.recordsMatched + strong.recordsFalse)),
                    qPrintable(percent(strong.single, strong.bursts)), qPrintable(percent(all.startRight, all.found)),
                    qPrintable(percent(all.endRight, all.found)), qPrintable(percent(all.centreRight, all.found)),
                    qPrintable(percent(stronger.classRight, stronger.found)), qPrintable(percent(all.rateRight, all.withRate)));
    }
    return 0;
}
