// Links: tarvix_analysis tarvix_session
// tarvix-cli bursts --kinds, --labels and --sigmf, and export --bursts, as a user runs them on a
// recording of two made devices: what they print and write, read back, and their statuses.
#include "clirun.h"
#include "sigmfmeta.h"
#include "testbursts.h"
#include "testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// The rate the bursts are made at and the one passed with -r; 5000 samples at this rate are the 5
// ms export margin.
constexpr qint64 rate = 1000000;
// Four on-off keyed bursts of 20000 samples each, covering 10000–30000, 100000–120000,
// 190000–210000 and 280000–300000.
const qint64 ookStarts[] = {10000, 100000, 190000, 280000};
// Three two-tone bursts of 15000 samples each, ending at 70000, 160000 and 250000, so they fall
// between the on-off ones without overlapping them.
const qint64 fskStarts[] = {55000, 145000, 235000};

} // namespace

// Every slot runs the CLI on the one recording made by initTestCase and compares what it prints or
// writes with where the bursts were placed.
class TestCliKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kindsNumberTheDevicesBySize();
    void labelsFromAFile();
    void sigmfCarriesKindsAndKeepsOthersAnnotations();
    void exportWritesAPairPerBurst();
    void statuses_data();
    void statuses();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Returns the file's path, or an empty string if writing failed, which the CLI then receives
    // as its argument.
    QString writeLabels(const QString &name, const QByteArray &content) const
    {
        const QString file = path(name);
        return writeFile(file, content) ? file : QString();
    }
    QTemporaryDir dir;
    QString raw;
    // The recording's bytes are kept to check that no run changes the file and to read the samples
    // an export should copy.
    QByteArray bytes;
    QStringList format;
};

// Two devices: on-off keyed at -150 kHz (four bursts, their bits differing) and two-tone at
// +100 kHz (three).
void TestCliKinds::initTestCase()
{
    QVERIFY(dir.isValid());
    // 340000 samples, 0.34 s, long enough for the last on-off burst, which ends at 300000.
    QVector<TestBursts::Sample> samples = TestBursts::noise(340000, 100, 5);
    TestBursts::Shape ook;
    ook.keying = TestBursts::Keying::Ook;
    ook.length = 20000;
    ook.offsetHz = -150000;
    ook.symbolRate = 2000;
    ook.snrDb = 25;
    for (int i = 0; i < 4; ++i) {
        ook.start = ookStarts[i];
        // A different seed for each burst makes their bits differ while the device's shape stays
        // the same.
        ook.seed = 1 + i;
        TestBursts::addBurst(samples, ook, rate, 100);
    }
    // Copied from ook, so the SNR of 25 dB is kept.
    TestBursts::Shape fsk = ook;
    fsk.keying = TestBursts::Keying::Fsk;
    fsk.length = 15000;
    fsk.offsetHz = 100000;
    fsk.symbolRate = 10000;
    fsk.deviationHz = 20000;
    for (int i = 0; i < 3; ++i) {
        fsk.start = fskStarts[i];
        fsk.seed = 11 + i;
        TestBursts::addBurst(samples, fsk, rate, 100);
    }
    bytes = TestBursts::toCs16(samples, 10);
    raw = path(QStringLiteral("two.raw"));
    QVERIFY(writeFile(raw, bytes));
    format = QStringList{QStringLiteral("--format"), QStringLiteral("cs16"), QStringLiteral("-r"), QString::number(rate)};
}

void TestCliKinds::kindsNumberTheDevicesBySize()
{
    const Run run = runCli(QStringList{QStringLiteral("bursts"), QStringLiteral("--kinds"), QStringLiteral("--json")} + format
                           + QStringList{raw});
    QCOMPARE(run.status, 0);
    const QVector<QJsonObject> lines = jsonLines(run.out);
    // 4 on-off bursts and 3 two-tone ones.
    QCOMPARE(lines.size(), 7);
    for (const QJsonObject &line : lines) {
        const qint64 start = qint64(line.value(QStringLiteral("start")).toDouble());
        // The sign of the offset tells the two devices apart: on-off at -150 kHz, two-tone at +100
        // kHz.
        const bool isOok = line.value(QStringLiteral("offset_hz")).toDouble() < 0;
        bool placed = false;
        // A burst is placed when its start lies within 200 samples of one of its device's made
        // starts.
        for (qint64 made : isOok ? QVector<qint64>(std::begin(ookStarts), std::end(ookStarts))
                                 : QVector<qint64>(std::begin(fskStarts), std::end(fskStarts)))
            placed = placed || std::abs(start - made) < 200;
        QVERIFY(placed);
        // The larger group, four on-off bursts, is kind 1; the three two-tone bursts are kind 2.
        QCOMPARE(line.value(QStringLiteral("kind")).toInt(), isOok ? 1 : 2);
        QVERIFY(line.value(QStringLiteral("label")).isString());
        // Without --labels the label is an empty string, not null.
        QCOMPARE(line.value(QStringLiteral("label")).toString(), QString());
    }
    // The CSV: two more columns; without --kinds none.
    const Run csv = runCli(QStringList{QStringLiteral("bursts"), QStringLiteral("--kinds")} + format + QStringList{raw});
    const QList<QByteArray> rows = csv.out.split('\n');
    QVERIFY(rows[0].endsWith(",symbol_rate,kind,label"));
    // The first row is the burst at 10000, of kind 1 with an empty label.
    QVERIFY(rows[1].endsWith(",1,"));
    const Run plain = runCli(QStringList{QStringLiteral("bursts")} + format + QStringList{raw});
    QVERIFY(plain.out.split('\n')[0].endsWith(",symbol_rate"));
}

void TestCliKinds::labelsFromAFile()
{
    // Holds a comment line, a kind-2 label with quotes and a comma, and kind 7, which no burst
    // has; the run must still succeed.
    const QString labels = writeLabels(QStringLiteral("labels.csv"), "# ours\n2,meter \"gas\", cellar\n7,nobody\n");
    const Run csv = runCli(QStringList{QStringLiteral("bursts"), QStringLiteral("--labels"), labels} + format + QStringList{raw});
    QCOMPARE(csv.status, 0);
    // CSV quoting wraps the field in quotes and doubles the inner ones: meter "gas", cellar
    // becomes "meter ""gas"", cellar". It is expected once for each of the 3 two-tone rows.
    QCOMPARE(csv.out.count(",2,\"meter \"\"gas\"\", cellar\"\n"), 3);
    // The 4 on-off rows keep kind 1 with an empty last field.
    QCOMPARE(csv.out.count(",1,\n"), 4);
    const Run json = runCli(QStringList{QStringLiteral("bursts"), QStringLiteral("--json"), QStringLiteral("--labels"), labels}
                            + format + QStringList{raw});
    int labelled = 0;
    for (const QJsonObject &line : jsonLines(json.out))
        labelled += line.value(QStringLiteral("label")).toString() == QStringLiteral("meter \"gas\", cellar");
    QCOMPARE(labelled, 3);
}

void TestCliKinds::sigmfCarriesKindsAndKeepsOthersAnnotations()
{
    const QString labels = writeLabels(QStringLiteral("bell.csv"), "1,bell\n");
    // Written beside two.raw, so the metadata's dataset must name two.raw.
    const QString out = path(QStringLiteral("two.sigmf-meta"));
    const QStringList save = QStringList{QStringLiteral("bursts"), QStringLiteral("--sigmf"), QStringLiteral("-o"), out,
                                         QStringLiteral("--labels"), labels} + format + QStringList{raw};
    Run run = runCli(save);
    QCOMPARE(run.status, 0);
    SigmfMeta meta;
    QString reason;
    // The library's own parser must accept the saved file; on failure it explains why in reason.
    QVERIFY2(parseSigmfMeta(fileBytes(out), meta, &reason), qPrintable(reason));
    QCOMPARE(meta.annotations.size(), 7);
    QJsonObject root = QJsonDocument::fromJson(fileBytes(out)).object();
    QCOMPARE(root.value(QStringLiteral("global")).toObject().value(QStringLiteral("core:dataset")).toString(), QStringLiteral("two.raw"));
    int bells = 0;
    for (const QJsonValue &a : root.value(QStringLiteral("annotations")).toArray()) {
        const QJsonObject o = a.toObject();
        const int kind = o.value(QStringLiteral("tarvix:kind")).toInt();
        QVERIFY(kind == 1 || kind == 2);
        bells += o.value(QStringLiteral("core:label")).toString() == QStringLiteral("bell");
        // The label "bell" appears exactly on the annotations of kind 1.
        QCOMPARE(o.value(QStringLiteral("core:label")).toString() == QStringLiteral("bell"), kind == 1);
    }
    QCOMPARE(bells, 4);

    // Another program adds an annotation and a field; saving again with other labels replaces
    // only Tarvix's annotations.
    QJsonArray annotations = root.value(QStringLiteral("annotations")).toArray();
    // An annotation with no tarvix fields and a non-ASCII label, standing for another program's.
    const QJsonObject theirs{{QStringLiteral("core:sample_start"), 1}, {QStringLiteral("core:label"), QStringLiteral("mine ✓")}};
    // Put first so that, after the save, it must still be found at index 0.
    annotations.prepend(theirs);
    root.insert(QStringLiteral("annotations"), annotations);
    root.insert(QStringLiteral("other:note"), QStringLiteral("kept"));
    QVERIFY(writeFile(out, QJsonDocument(root).toJson()));
    // New labels: kind 2 gets "meter" and kind 1 none.
    QVERIFY(writeFile(labels, "2,meter\n"));
    run = runCli(save);
    QCOMPARE(run.status, 0);
    root = QJsonDocument::fromJson(fileBytes(out)).object();
    QCOMPARE(root.value(QStringLiteral("other:note")).toString(), QStringLiteral("kept"));
    annotations = root.value(QStringLiteral("annotations")).toArray();
    // Their one annotation and the 7 new ones; keeping the 7 old ones as well would give 15.
    QCOMPARE(annotations.size(), 8);
    QCOMPARE(annotations[0].toObject(), theirs);
    int meters = 0;
    for (const QJsonValue &a : annotations)
        meters += a.toObject().value(QStringLiteral("core:label")).toString() == QStringLiteral("meter");
    QCOMPARE(meters, 3);
}

// Each burst of kind 2 as a pair: its samples with 5 ms before and after, scaled to full scale 1,
// named by its start and label; opened again, its one annotation covers it. --ci16 writes 16-bit.
void TestCliKinds::exportWritesAPairPerBurst()
{
    // The colon and slash must not reach the file names, which are expected to end in
    // meter_cellar_left.
    const QString labels = writeLabels(QStringLiteral("x.csv"), "2,meter: cellar/left\n");
    const QString folder = path(QStringLiteral("pairs"));
    const Run run = runCli(QStringList{QStringLiteral("export"), QStringLiteral("--bursts"), folder, QStringLiteral("--kind"),
                                       QStringLiteral("2"), QStringLiteral("--labels"), labels} + format + QStringList{raw});
    QCOMPARE(run.status, 0);
    // Sorted by name; the loop expects that order to match fskStarts.
    const QStringList metas = QDir(folder).entryList({QStringLiteral("*.sigmf-meta")}, QDir::Files, QDir::Name);
    QCOMPARE(metas.size(), 3);
    // Three metadata files and three data files.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 6);
    for (int i = 0; i < metas.size(); ++i) {
        QVERIFY2(metas[i].startsWith(QStringLiteral("two_")) && metas[i].endsWith(QStringLiteral("_meter_cellar_left.sigmf-meta")),
                 qPrintable(metas[i]));
        SigmfMeta meta;
        QString reason;
        QVERIFY2(parseSigmfMeta(fileBytes(QDir(folder).filePath(metas[i])), meta, &reason), qPrintable(reason));
        // Without --ci16 the export writes 32-bit float samples.
        QCOMPARE(meta.datatype, QStringLiteral("cf32_le"));
        QCOMPARE(meta.sampleRate, rate);
        QCOMPARE(meta.annotations.size(), 1);
        QCOMPARE(meta.annotations[0].label, QStringLiteral("meter: cellar/left"));
        // The burst starts 5000 samples, 5 ms, into the exported pair.
        QCOMPARE(meta.annotations[0].sampleStart, qint64(5000));
        const qint64 count = meta.annotations[0].sampleCount;
        QVERIFY(std::abs(count - 15000) < 300);
        const QByteArray data = fileBytes(QDir(folder).filePath(QString(metas[i]).replace(QStringLiteral("meta"), QStringLiteral("data"))));
        // A cf32 sample is 8 bytes and the margin adds 5000 samples on each side, e.g. 15000
        // samples give (15000 + 10000) * 8 = 200000 bytes.
        QCOMPARE(data.size(), int((count + 10000) * 8));
        // The first sample is the recording's, 5000 before the burst, over 16-bit full scale.
        const QJsonObject annotation = QJsonDocument::fromJson(fileBytes(QDir(folder).filePath(metas[i])))
                                           .object().value(QStringLiteral("annotations")).toArray()[0].toObject();
        // tarvix:recording_start is the burst's start in the recording; taking away the margin
        // gives the recording's sample at which the pair begins.
        const qint64 first = qint64(annotation.value(QStringLiteral("tarvix:recording_start")).toDouble()) - 5000;
        QVERIFY(std::abs(first + 5000 - fskStarts[i]) < 200);
        const float re = qFromLittleEndian<float>(data.constData());
        // In cs16 a sample is 4 bytes with its real part first as a little-endian 16-bit value;
        // dividing by 32768 scales it to full scale 1.
        const float expected = float(qFromLittleEndian<qint16>(bytes.constData() + 4 * first)) / 32768.0f;
        QCOMPARE(re, expected);
    }
    const QString folder16 = path(QStringLiteral("pairs16"));
    // No --kind, so all 7 bursts are exported; --margin 0 leaves no samples around them.
    QCOMPARE(runCli(QStringList{QStringLiteral("export"), QStringLiteral("--bursts"), folder16, QStringLiteral("--ci16"),
                                QStringLiteral("--margin"), QStringLiteral("0")} + format + QStringList{raw}).status, 0);
    const QStringList all = QDir(folder16).entryList({QStringLiteral("*.sigmf-meta")}, QDir::Files, QDir::Name);
    QCOMPARE(all.size(), 7);
    // The first name in order is an unlabelled on-off burst, named by its kind and class.
    QVERIFY(all[0].endsWith(QStringLiteral("_kind1_ook.sigmf-meta")));  // unlabelled: kind and class
    SigmfMeta meta;
    QVERIFY(parseSigmfMeta(fileBytes(QDir(folder16).filePath(all[0])), meta, nullptr));
    QCOMPARE(meta.datatype, QStringLiteral("ci16_le"));
    QCOMPARE(meta.annotations[0].sampleStart, qint64(0));
    // A ci16 sample is 4 bytes and there is no margin, so the data holds just the annotated
    // samples.
    QCOMPARE(QFileInfo(QDir(folder16).filePath(QString(all[0]).replace(QStringLiteral("meta"), QStringLiteral("data")))).size(),
             meta.annotations[0].sampleCount * 4);
    // Exporting only reads the recording.
    QCOMPARE(fileBytes(raw), bytes);
}

void TestCliKinds::statuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // the start of the one line on standard error; empty: none

    const QStringList bursts = QStringList{QStringLiteral("bursts")} + format;
    const QStringList exportBursts = QStringList{QStringLiteral("export")} + format;
    const QString bad = writeLabels(QStringLiteral("bad.csv"), "1,ok\n2,   \n");
    const QString noise = path(QStringLiteral("noise.raw"));
    // 100000 samples of noise with no burst, for the runs that find nothing.
    QVERIFY(writeFile(noise, TestBursts::toCs16(TestBursts::noise(100000, 100, 9), 10)));
    QTest::newRow("kinds") << (bursts + QStringList{QStringLiteral("--kinds"), raw}) << 0 << QString();
    // Nothing found is status 1 with --kinds too.
    QTest::newRow("kinds of nothing") << (bursts + QStringList{QStringLiteral("--kinds"), noise}) << 1 << QString();
    QTest::newRow("empty label") << (bursts + QStringList{QStringLiteral("--labels"), bad, raw}) << 2
                                 << QStringLiteral("tarvix-cli bursts: %1: line 2: a label needs").arg(bad);
    QTest::newRow("labels a folder") << (bursts + QStringList{QStringLiteral("--labels"), dir.path(), raw}) << 2
                                     << QStringLiteral("tarvix-cli bursts: %1: ").arg(dir.path());
    QTest::newRow("labels missing") << (bursts + QStringList{QStringLiteral("--labels"), path(QStringLiteral("none.csv")), raw}) << 2
                                    << QStringLiteral("tarvix-cli bursts: %1: ").arg(path(QStringLiteral("none.csv")));
    // A kind no burst has is status 1 with no message, like nothing found.
    QTest::newRow("export no such kind") << (exportBursts + QStringList{QStringLiteral("--bursts"), path(QStringLiteral("k9")),
                                                                        QStringLiteral("--kind"), QStringLiteral("9"), raw})
                                         << 1 << QString();
    // Kind 0 is refused as an argument with status 2.
    QTest::newRow("export kind 0") << (exportBursts + QStringList{QStringLiteral("--bursts"), path(QStringLiteral("k0")),
                                                                  QStringLiteral("--kind"), QStringLiteral("0"), raw})
                                   << 2 << QStringLiteral("tarvix-cli export: --kind");
    QTest::newRow("export two recordings") << (exportBursts + QStringList{QStringLiteral("--bursts"), path(QStringLiteral("k2")), raw, noise})
                                           << 2 << QStringLiteral("tarvix-cli export: give exactly one recording");
    // A regular file where the folder should be gives status 5.
    QTest::newRow("export into a file") << (exportBursts + QStringList{QStringLiteral("--bursts"), raw, raw}) << 5
                                        << QStringLiteral("tarvix-cli export: %1: ").arg(raw);
    // The same bad labels give status 3 from export but 2 from bursts.
    QTest::newRow("export bad labels") << (exportBursts + QStringList{QStringLiteral("--bursts"), path(QStringLiteral("k3")),
                                                                      QStringLiteral("--labels"), bad, raw})
                                       << 3 << QStringLiteral("tarvix-cli export: %1: line 2").arg(bad);
}

void TestCliKinds::statuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Each row's message already holds its command's prefix, so none is added here.
    verifyStatusAndMessage(runCli(arguments), status, message);
    // Stops after a failed check so that the comparison below is not reported as well.
    if (QTest::currentTestFailed())
        return;
    // Every row, failing or not, must leave the recording's bytes as they were.
    QCOMPARE(fileBytes(raw), bytes);
}

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCliKinds)
#include "test_cli_kinds.moc"
