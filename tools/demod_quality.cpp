// Measures demodulation against the truth that make_bursts writes beside each recording:
//   demod_quality [--demod SUFFIX] [--rtl433 SUFFIX]... [--dir DIR] [--verbose] TRUTH.json...
// The records of NAME.truth.json are read from DIR/NAME + SUFFIX (DIR: beside the truth):
// --demod the output of `tarvix-cli demod --json` (default .demod.jsonl), --rtl433 the text
// that `rtl_433 -A` prints (its bit rows, `[00] {25} 8f 3e 12 80`, read per package).
//
// Scored are the true bursts that carry rows of bits and are not cut by the recording's ends.
// A record overlaps a burst when their spans share a sample; the burst's record is the one
// with the largest overlap over the union of the two spans.
//  - found: a record overlaps the burst;
//  - bit-exact: some overlapping record holds every true row exactly among its rows (any
//    order, extra rows allowed). Where the coding's bit mapping is a convention a receiver
//    cannot know (which tone of FSK is 1, which half of a Manchester symbol, which width of
//    PWM or PPM) the record's rows may all be inverted instead; OOK nrz (carrier on is 1) and
//    differential PSK (a reversal is 1) must match as sent. OOK nrz rows are compared without
//    their leading and trailing zeros: no carrier there looks the same as the silence around a row;
//  - class, coding: the burst's record (the bit-exact one where there is one) names them;
//  - rate: nrz and manchester: its symbol rate within 1 % of the truth's bit rate (a Manchester
//    symbol is one bit); pwm and ppm: both its widths within 1 % of the truth's.
// Rows: keying/coding by SNR band (the SNR in the burst's band), then class totals, then the
// lines the targets name. --verbose lists each failure with the first stage that went wrong.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QVector>

#include "qualityinputs.h"
#include "qualitytables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// One true burst kept for scoring. Start and samples are in sample units, the same as the records
// use. shortUs and longUs matter only for pwm and ppm. Rows are strings of '0' and '1' characters.
struct TrueBurst
{
    qint64 start = 0;
    qint64 samples = 0;
    QString modulation;
    QString keying;
    QString coding;
    double bitRate = 0;
    double shortUs = 0;
    double longUs = 0;
    double snr = 0;
    QStringList rows;
};

// One demodulated record, filled either from a JSON line of the demodulator or from an rtl_433
// package. Its span is compared with TrueBurst spans in the same sample units.
struct Record
{
    qint64 start = 0;
    qint64 samples = 0;
    QString modulation;
    QString coding;
    double symbolRate = 0;
    double shortUs = 0;
    double longUs = 0;
    QStringList rows;
};

struct Truth
{
    QString base;  // DIR/NAME, where the records are
    double sampleRate = 0;
    QVector<TrueBurst> bursts;
};

// Returns false so that callers can report and fail in one expression, as in `return ok ||
// fail(error)` or `return fail(error)`.
bool fail(const QString &text)
{
    std::fprintf(stderr, "demod_quality: %s\n", qPrintable(text));
    return false;
}

bool readBytes(const QString &path, QByteArray &bytes)
{
    QString error;
    return quality::readBytes(path, bytes, error) || fail(error);
}

// A value that is not an array gives an empty list. An element that is not a string becomes an
// empty string, so it can never equal a real row.
QStringList stringsOf(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list << v.toString();
    return list;
}

// With dir set, only the file name of the truth's base is kept and joined to dir; without it, the
// records are looked for beside the truth file. Bursts are filtered here, so every burst that
// reaches scoring has at least one row and a coding.
bool readTruth(const QString &path, const QString &dir, Truth &truth)
{
    QJsonObject root;
    QString error;
    if (!quality::readTruthRoot(path, root, truth.sampleRate, error))
        return fail(error);
    QString base = quality::truthBase(path);
    if (!dir.isEmpty())
        base = QDir(dir).filePath(QFileInfo(base).fileName());
    truth.base = base;
    for (const QJsonValue &v : root.value(QStringLiteral("bursts")).toArray()) {
        const QJsonObject o = v.toObject();
        TrueBurst b;
        // JSON numbers arrive as doubles and are cast to sample counts. A missing start or length
        // becomes 0.
        b.start = qint64(o.value(QStringLiteral("start")).toDouble());
        b.samples = qint64(o.value(QStringLiteral("samples")).toDouble());
        b.modulation = o.value(QStringLiteral("modulation")).toString();
        b.keying = o.value(QStringLiteral("keying")).toString();
        b.coding = o.value(QStringLiteral("coding")).toString();
        // A missing rate or width stays 0, and within() rejects any comparison against a truth of
        // 0, so such a burst can never score on rate.
        b.bitRate = o.value(QStringLiteral("bit_rate")).toDouble(0);
        b.shortUs = o.value(QStringLiteral("short_us")).toDouble(0);
        b.longUs = o.value(QStringLiteral("long_us")).toDouble(0);
        // A missing SNR reads as 0 and lands in the "below 8" band.
        b.snr = o.value(QStringLiteral("snr_db")).toDouble();
        b.rows = stringsOf(o.value(QStringLiteral("rows")));
        if (!b.rows.isEmpty() && !b.coding.isEmpty() && !o.value(QStringLiteral("cut")).toBool())
            truth.bursts.append(b);
    }
    return true;
}

// Reads one JSON object per line and skips blank lines. A malformed line only increments broken
// and reading goes on; broken is the counter shared across all recordings. Returns false only when
// the file itself cannot be read.
bool readDemodRecords(const QString &path, QVector<Record> &records, int &broken)
{
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return false;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        const QJsonObject o = doc.object();
        if (!doc.isObject() || !o.value(QStringLiteral("start")).isDouble() || !o.value(QStringLiteral("rows")).isArray()) {
            ++broken;
            continue;
        }
        Record r;
        r.start = qint64(o.value(QStringLiteral("start")).toDouble());
        // A record without samples gets length 0; overlaps() still treats it as one sample long.
        r.samples = qint64(o.value(QStringLiteral("samples")).toDouble());
        r.modulation = o.value(QStringLiteral("modulation")).toString();
        r.coding = o.value(QStringLiteral("coding")).toString();
        r.symbolRate = o.value(QStringLiteral("symbol_rate")).toDouble(0);
        r.shortUs = o.value(QStringLiteral("short_us")).toDouble(0);
        r.longUs = o.value(QStringLiteral("long_us")).toDouble(0);
        r.rows = stringsOf(o.value(QStringLiteral("rows")));
        records.append(r);
    }
    return true;
}

// Expands each hex digit into four bits, most significant first, then cuts the result to count
// bits. Example: {"8f","3e"} with count 10 gives "1000111100111110" cut to "1000111100". A digit
// that fails to parse converts to 0 and yields "0000".
QString hexBits(const QStringList &digits, int count)
{
    QString bits;
    for (const QString &byte : digits)
        for (const QChar c : byte) {
            const int v = QString(c).toInt(nullptr, 16);
            for (int b = 3; b >= 0; --b)
                bits += QLatin1Char((v >> b) & 1 ? '1' : '0');
        }
    return bits.left(count);
}

// rtl_433's analyser: "Detected OOK package @0.288745s", "Total count: ... (2105616 S)", then for
// each slicer it tries "[00] {25} 8f 3e 12 80 : 10001111 ..." rows; every row of the package counts.
bool readRtl433Records(const QString &path, double sampleRate, QVector<Record> &records)
{
    // Each line of a package is handed to the lambda together with the record being built. The
    // lambda fills only coding and rows.
    QByteArray bytes;
    if (!readBytes(path, bytes))
        return false;
    // Group 1 is the bit count, with spaces allowed inside the braces. Group 2 is the run of
    // lowercase two-digit hex bytes, each preceded by a space. Matching stops before the " :
    // 1000..." binary copy.
    static const QRegularExpression bitRow(QStringLiteral("^\\[\\d+\\] \\{\\s*(\\d+)\\}((?: [0-9a-f]{2})*)"));
    static const QRegularExpression guess(QStringLiteral("^Guessing modulation: (.*)$"));
    quality::readRtl433Packages(bytes, sampleRate, records, [](Record &current, const QString &line) {
        QRegularExpressionMatch m;
        if ((m = guess.match(line)).hasMatch()) {
            const QString g = m.captured(1);
            // The first phrase found wins. A guess naming none of the four phrases clears coding
            // to empty.
            current.coding = g.contains(QLatin1String("Manchester")) ? QStringLiteral("manchester")
                             : g.contains(QLatin1String("Pulse Width")) ? QStringLiteral("pwm")
                             : g.contains(QLatin1String("Pulse Position")) ? QStringLiteral("ppm")
                             : g.contains(QLatin1String("Non Return")) ? QStringLiteral("nrz") : QString();
        } else if ((m = bitRow.match(line)).hasMatch()) {
            current.rows << hexBits(m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts), m.captured(1).toInt());
        }
    });
    return true;
}

// ---- scoring ----

bool overlaps(const Record &r, const TrueBurst &t)
{
    // Spans are half-open, [start, start + samples). A record of zero length counts as one sample.
    // Example: a record at 100 with 0 samples overlaps a burst covering 100..150.
    return r.start < t.start + t.samples && t.start < r.start + std::max<qint64>(1, r.samples);
}

// Intersection over union of the two spans. Example: record 100..200 and burst 150..250 share 50
// of a joined 150, giving 0.333. Disjoint spans give a negative intersection, which is clamped to
// 0.
double overlapShare(const Record &r, const TrueBurst &t)
{
    const qint64 shared = std::min(r.start + r.samples, t.start + t.samples) - std::max(r.start, t.start);
    const qint64 joined = std::max(r.start + r.samples, t.start + t.samples) - std::min(r.start, t.start);
    return joined > 0 ? double(std::max<qint64>(0, shared)) / double(joined) : 0.0;
}

// Any character other than '1' becomes '1'.
QString inverted(const QString &bits)
{
    QString out = bits;
    for (QChar &c : out)
        c = c == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    return out;
}

// True for every coding except nrz. For nrz it is true only when the modulation is exactly "fsk",
// so OOK nrz and PSK nrz must match as sent.
bool polarityIsConvention(const TrueBurst &t)
{
    return t.coding != QLatin1String("nrz") || (t.modulation == QLatin1String("fsk"));
}

// Keeps the stretch from the first '1' to the last '1'. Example: "0011010" gives "1101". A row
// with no '1' becomes empty.
QString withoutOuterZeros(const QString &bits)
{
    const int first = bits.indexOf(QLatin1Char('1'));
    return first < 0 ? QString() : bits.mid(first, bits.lastIndexOf(QLatin1Char('1')) - first + 1);
}

// Every true row must appear among the record's rows. Two equal true rows may match the same
// record row, and extra record rows are ignored. For OOK nrz both sides are trimmed of outer zeros
// and only the direct match is tried, because polarityIsConvention is false there.
bool holdsRows(const Record &r, const TrueBurst &t)
{
    const bool keyedNrz = t.modulation == QLatin1String("ook") && t.coding == QLatin1String("nrz");
    QStringList rows = r.rows;
    if (keyedNrz)
        std::transform(rows.begin(), rows.end(), rows.begin(), withoutOuterZeros);
    const auto holds = [&](bool invert) {
        for (const QString &row : t.rows)
            if (!rows.contains(keyedNrz ? withoutOuterZeros(row) : invert ? inverted(row) : row))
                return false;
        return true;
    };
    return holds(false) || (polarityIsConvention(t) && holds(true));
}

// Relative tolerance. Example: truth 2000 with share 0.01 accepts 1980 to 2020. A truth of 0 or
// less always fails.
bool within(double value, double truth, double share) { return truth > 0 && std::abs(value - truth) <= share * truth; }

// For pwm and ppm the record must also name the same coding and match both widths. Every other
// coding compares the record's symbol rate with the true bit rate.
bool rateRight(const Record &r, const TrueBurst &t)
{
    if (t.coding == QLatin1String("pwm") || t.coding == QLatin1String("ppm"))
        return r.coding == t.coding && within(r.shortUs, t.shortUs, 0.01) && within(r.longUs, t.longUs, 0.01);
    return within(r.symbolRate, t.bitRate, 0.01);
}

// Counters for one cell. A single burst contributes a Tally with packets 1 and 0-or-1 flags, so
// adding tallies yields counts.
struct Tally
{
    int packets = 0;
    int found = 0;
    int classRight = 0;
    int codingRight = 0;
    int rateRight = 0;
    int exact = 0;
    QVector<int> peerExact;  // one per rtl_433 list

    void add(const Tally &o)
    {
        packets += o.packets; found += o.found; classRight += o.classRight; codingRight += o.codingRight;
        rateRight += o.rateRight; exact += o.exact;
        // Grows the vector to the longer of the two, with new entries starting at 0, so per-peer
        // sums stay aligned by index.
        peerExact.resize(std::max(peerExact.size(), o.peerExact.size()));
        for (int i = 0; i < o.peerExact.size(); ++i)
            peerExact[i] += o.peerExact[i];
    }
};

// Indexed by snrBand's result.
const QStringList bandNames = {QStringLiteral("below 8"), QStringLiteral("8-12"), QStringLiteral("12-20"), QStringLiteral("20 and up")};

// The lower bound of each band is inclusive. Example: 8 gives band 1, 12 gives band 2, 20 gives
// band 3, and a negative SNR gives band 0.
int snrBand(double snr)
{
    return snr < 8 ? 0 : snr < 12 ? 1 : snr < 20 ? 2 : 3;
}

// QMap key. Ordering by group and then band makes map iteration run through groups alphabetically
// with bands ascending; printTables relies on that order.
struct Cell
{
    QString group;
    int band = 0;
    bool operator<(const Cell &o) const { return group != o.group ? group < o.group : band < o.band; }
};

// Accumulates over all recordings. failures is filled only in verbose mode.
struct Score
{
    QMap<Cell, Tally> cells;
    QStringList failures;
    int recordings = 0;
    int brokenLines = 0;
};

// The first stage that went wrong for a burst that is not bit-exact.
QString failedStage(const Record *r, const TrueBurst &t)
{
    if (!r)
        return QStringLiteral("detection (no record)");
    if (r->modulation != t.modulation)
        return QStringLiteral("class (%1)").arg(r->modulation);
    if (r->coding.isEmpty())
        return QStringLiteral("nothing decoded");
    if (r->coding != t.coding)
        return QStringLiteral("coding (%1)").arg(r->coding);
    if (!rateRight(*r, t))
        return QStringLiteral("timing (%1 Bd, %2/%3 us)").arg(r->symbolRate, 0, 'f', 1).arg(r->shortUs, 0, 'f', 1).arg(r->longUs, 0, 'f', 1);
    if (r->rows.size() != t.rows.size())
        return QStringLiteral("row split (%1 rows for %2)").arg(r->rows.size()).arg(t.rows.size());
    return QStringLiteral("bits");
}

// Any bit-exact overlapping record gets 1.0 added to its share, so it beats every non-exact one,
// whose share is at most 1. Example: non-exact 0.9 loses to exact 0.2 + 1 = 1.2. Ties keep the
// earlier record. Exact is set when any overlapping record is exact, not only the chosen one.
void scoreRecording(const Truth &truth, const QVector<Record> &records, const QVector<QVector<Record>> &peers,
                    Score &score, bool verbose)
{
    for (const TrueBurst &t : truth.bursts) {
        Tally one;
        one.packets = 1;
        const Record *best = nullptr;
        double bestShare = 0;
        for (const Record &r : records) {
            if (!overlaps(r, t))
                continue;
            const bool exact = holdsRows(r, t);
            const double share = overlapShare(r, t) + (exact ? 1.0 : 0.0);
            if (!best || share > bestShare)
                best = &r, bestShare = share;
            one.exact = one.exact || exact;
        }
        if (best) {
            one.found = 1;
            one.classRight = best->modulation == t.modulation;
            one.codingRight = best->coding == t.coding;
            one.rateRight = rateRight(*best, t);
        }
        // A peer scores a burst when any of its overlapping records holds the rows; no best record
        // is chosen for peers.
        for (const QVector<Record> &peer : peers) {
            bool exact = false;
            for (const Record &r : peer)
                exact = exact || (overlaps(r, t) && holdsRows(r, t));
            one.peerExact.append(exact);
        }
        // The group comes from keying, not modulation, so "gfsk/nrz" stays a group of its own.
        const QString group = t.keying + QLatin1Char('/') + t.coding;
        score.cells[Cell{group, snrBand(t.snr)}].add(one);
        // t.rows.first() is reached only for bursts that readTruth kept with rows.
        if (verbose && !one.exact)
            score.failures << QStringLiteral("%1: %2 at %3 +%4, %5 dB, %6 Bd / %7-%8 us, %9 rows of %10 bits: %11")
                                  .arg(QFileInfo(truth.base).fileName(), group).arg(t.start).arg(t.samples)
                                  .arg(t.snr, 0, 'f', 1).arg(t.bitRate, 0, 'f', 0).arg(t.shortUs, 0, 'f', 0)
                                  .arg(t.longUs, 0, 'f', 0).arg(t.rows.size()).arg(t.rows.first().size())
                                  .arg(failedStage(best, t));
    }
}

using quality::percent;

// Class, coding and rate are percentages of found bursts. Found, bit-exact and each peer column
// are percentages of all packets. A peer index missing from the tally reads as 0.
QString row(const QString &group, const QString &band, const Tally &t, int peers)
{
    QStringList cells = {group, band, QString::number(t.packets), percent(t.found, t.packets), percent(t.classRight, t.found),
                         percent(t.codingRight, t.found), percent(t.rateRight, t.found), QStringLiteral("**%1**").arg(percent(t.exact, t.packets))};
    for (int i = 0; i < peers; ++i)
        cells << percent(t.peerExact.value(i), t.packets);
    return quality::tableRow(cells);
}

// Gives printTables one total for each predicate it builds: group, class, target and overall.
Tally sum(const Score &score, const std::function<bool(const Cell &)> &take)
{
    return quality::sumOf<Tally>(score.cells, take);
}

// The keying is the text before '/', with gfsk counted as fsk. Example: "gfsk/nrz" gives "fsk" and
// "ook/pwm" gives "ook".
QString classOf(const QString &group)
{
    const QString keying = group.section(QLatin1Char('/'), 0, 0);
    return keying == QLatin1String("gfsk") ? QStringLiteral("fsk") : keying;
}

// Per-group rows skip empty bands, but class rows print all four bands. A keying outside ook, fsk
// and psk appears only in its own group and in the overall row.
void printTables(const Score &score, const QStringList &peerNames)
{
    QString header = QStringLiteral("| group | SNR dB | packets | found | class | coding | rate | bit-exact |");
    QString rule = QStringLiteral("|---|---|---:|---:|---:|---:|---:|---:|");
    for (const QString &name : peerNames)
        header += QStringLiteral(" %1 bit-exact |").arg(name), rule += QStringLiteral("---:|");
    // Must equal the length of every peerExact, since both come from the same --rtl433 list.
    const int peers = peerNames.size();
    std::printf("\n### By keying and coding: %d recordings\n\n%s\n%s\n", score.recordings, qPrintable(header), qPrintable(rule));
    QStringList groups;
    for (auto it = score.cells.constBegin(); it != score.cells.constEnd(); ++it)
        if (!groups.contains(it.key().group))
            groups << it.key().group;
    for (const QString &g : groups) {
        for (int band = 0; band < 4; ++band)
            if (score.cells.contains(Cell{g, band}))
                std::printf("%s\n", qPrintable(row(g, bandNames[band], score.cells.value(Cell{g, band}), peers)));
        std::printf("%s\n", qPrintable(row(g, QStringLiteral("all"), sum(score, [&](const Cell &c) { return c.group == g; }), peers)));
    }
    std::printf("\n### By class\n\n%s\n%s\n", qPrintable(header), qPrintable(rule));
    for (const QString &cls : {QStringLiteral("ook"), QStringLiteral("fsk"), QStringLiteral("psk")}) {
        for (int band = 0; band < 4; ++band)
            std::printf("%s\n", qPrintable(row(cls, bandNames[band], sum(score, [&](const Cell &c) { return classOf(c.group) == cls && c.band == band; }), peers)));
        std::printf("%s\n", qPrintable(row(cls, QStringLiteral("all"), sum(score, [&](const Cell &c) { return classOf(c.group) == cls; }), peers)));
    }
    std::printf("%s\n", qPrintable(row(QStringLiteral("**all**"), QStringLiteral("all"), sum(score, [](const Cell &) { return true; }), peers)));

    // The targets: OOK in every coding and 2-FSK nrz and manchester at 12 dB and up and at 8-12;
    // BPSK at 12 dB and up.
    const auto targeted = [](const Cell &c) {
        // Lists keying groups only, so gfsk bursts are left out here and counted in their own GFSK
        // row.
        static const QStringList groups = {QStringLiteral("ook/nrz"), QStringLiteral("ook/manchester"), QStringLiteral("ook/pwm"),
                                           QStringLiteral("ook/ppm"), QStringLiteral("fsk/nrz"), QStringLiteral("fsk/manchester")};
        return groups.contains(c.group);
    };
    std::printf("\n### The targets\n\n%s\n%s\n", qPrintable(header), qPrintable(rule));
    std::printf("%s\n", qPrintable(row(QStringLiteral("OOK, 2-FSK"), QStringLiteral("12 and up"), sum(score, [&](const Cell &c) { return targeted(c) && c.band >= 2; }), peers)));
    std::printf("%s\n", qPrintable(row(QStringLiteral("OOK, 2-FSK"), QStringLiteral("8-12"), sum(score, [&](const Cell &c) { return targeted(c) && c.band == 1; }), peers)));
    std::printf("%s\n", qPrintable(row(QStringLiteral("GFSK"), QStringLiteral("12 and up"), sum(score, [&](const Cell &c) { return c.group.startsWith(QLatin1String("gfsk/")) && c.band >= 2; }), peers)));
    std::printf("%s\n", qPrintable(row(QStringLiteral("BPSK"), QStringLiteral("12 and up"), sum(score, [&](const Cell &c) { return c.group.startsWith(QLatin1String("psk/")) && c.band >= 2; }), peers)));
}

}  // namespace

// Exits with 2 when a truth, demodulation or rtl_433 file cannot be read, or when no recording was
// scored. A missing demodulation file only skips that recording.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures demodulated bits against generated truth."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("demod"), QStringLiteral("Suffix of the `tarvix-cli demod --json` output beside each truth's base."),
         QStringLiteral("SUFFIX"), QStringLiteral(".demod.jsonl")},
        {QStringLiteral("rtl433"), QStringLiteral("Suffix of an `rtl_433 -A` output (repeatable), NAME optional: SUFFIX[:NAME]."),
         QStringLiteral("SUFFIX[:NAME]")},
        {QStringLiteral("dir"), QStringLiteral("Where the records are (default: beside each truth)."), QStringLiteral("DIR")},
        {QStringLiteral("verbose"), QStringLiteral("List every packet not decoded bit-exact, with the stage that failed.")},
    });
    parser.addPositionalArgument(QStringLiteral("TRUTH"), QStringLiteral("Truth files (NAME.truth.json)."), QStringLiteral("TRUTH..."));
    parser.process(app);
    QStringList peerSuffixes, peerNames;
    for (const QString &value : parser.values(QStringLiteral("rtl433"))) {
        // Splits at the first colon and keeps everything after it as the name. Example:
        // ".rtl.txt:A" gives suffix ".rtl.txt" and name "A".
        peerSuffixes << value.section(QLatin1Char(':'), 0, 0);
        peerNames << (value.contains(QLatin1Char(':')) ? value.section(QLatin1Char(':'), 1) : QStringLiteral("rtl_433"));
    }
    const bool verbose = parser.isSet(QStringLiteral("verbose"));
    Score score;
    for (const QString &path : parser.positionalArguments()) {
        Truth truth;
        // An unset --dir gives an empty value, which keeps the records beside the truth.
        if (!readTruth(path, parser.value(QStringLiteral("dir")), truth))
            return 2;
        const QString demodPath = truth.base + parser.value(QStringLiteral("demod"));
        if (!QFileInfo::exists(demodPath)) {
            std::fprintf(stderr, "demod_quality: %s: missing, the recording is left out\n", qPrintable(demodPath));
            continue;
        }
        QVector<Record> records;
        if (!readDemodRecords(demodPath, records, score.brokenLines))
            return 2;
        QVector<QVector<Record>> peers;
        for (const QString &suffix : peerSuffixes) {
            // Appended even when empty so that peer indices stay aligned with peerNames. The
            // recording's bursts then count in that peer's column as not bit-exact.
            QVector<Record> peer;
            // A recording rtl_433 cannot read (cs8) scores it nothing.
            if (QFileInfo::exists(truth.base + suffix) && !readRtl433Records(truth.base + suffix, truth.sampleRate, peer))
                return 2;
            peers.append(peer);
        }
        // Counted only after every input of the recording has been read.
        ++score.recordings;
        scoreRecording(truth, records, peers, score, verbose);
    }
    if (score.recordings == 0) {
        fail(QStringLiteral("no recording with demodulated records (see --help)"));
        return 2;
    }
    printTables(score, peerNames);
    // The broken-line count covers all recordings together.
    if (score.brokenLines > 0)
        std::printf("\n%d lines of the demodulation output were not objects with start and rows.\n", score.brokenLines);
    for (const QString &line : score.failures)
        std::printf("  %s\n", qPrintable(line));
    return 0;
}
