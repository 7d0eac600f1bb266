// Links: tarvix_analysis
// tarvix-cli bursts as a user runs it: its CSV, JSON and SigMF outputs parsed back and compared
// with what the detector finds in the same files, and its exit statuses.
#include "clirun.h"
#include "burstdetector.h"
#include "testbursts.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The CSV header in its column order; csvListsTheBursts reads each row's fields by index into this
// list (0 path … 13 symbol_rate), and the JSON test appends "cut" to it to check the order of each
// object's keys.
const QStringList csvKeys = {QStringLiteral("path"),        QStringLiteral("start"),        QStringLiteral("samples"),
                             QStringLiteral("time_s"),      QStringLiteral("duration_s"),   QStringLiteral("offset_hz"),
                             QStringLiteral("frequency_hz"), QStringLiteral("bandwidth_hz"), QStringLiteral("snr_db"),
                             QStringLiteral("peak_dbfs"),   QStringLiteral("mean_dbfs"),    QStringLiteral("modulation"),
                             QStringLiteral("element_us"),  QStringLiteral("symbol_rate")};

// One rate for everything: the generated bursts, the -r passed for the headerless files and
// core:sample_rate in the written metadata, so sample counts become seconds as start / rate, e.g.
// 100000 / 1000000 = 0.1 s.
constexpr qint64 rate = 1000000;
// Matches the core:frequency written into three.sigmf-meta; where the CLI reads the pair,
// frequency_hz is expected to be this plus offset_hz.
constexpr double centre = 433.92e6;

} // namespace

// Every slot runs the built CLI on files that initTestCase writes into one temporary folder, which
// lives as long as the object, so every slot depends on initTestCase having run first.
class TestCliBursts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void csvListsTheBursts();
    void jsonHasTheKeysAndTheAbsoluteFrequency();
    void sigmfMetadataHoldsTheBurstsAsAnnotations();
    // QTest runs the slot below once for each row added here, handing the row's values over
    // through QFETCH.
    void sigmfNeverReplacesTheRecording_data();
    void sigmfNeverReplacesTheRecording();
    void statuses_data();
    void statuses();

private:
    // Only joins the name to the temporary folder; the file need not exist.
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    // Gets no --format or rate of its own, so every run on it appends format.
    QString raw;    // headerless 16-bit recording, centre unknown
    QString sigmf;  // the same samples as a SigMF pair with its centre
    QString noise;  // noise alone
    // The arguments a headerless file needs: sample format and rate. The SigMF pair carries both
    // in its metadata and is run without them.
    QStringList format;
};

// Three bursts: an on-off keyed one cut by the start, a frequency-keyed one, a carrier.
void TestCliBursts::initTestCase()
{
    // A missing temporary folder would make every later write fail, so the whole case stops here.
    QVERIFY(dir.isValid());
    // TARVIX_CLI is the CLI's path given to the build; checking it first means the later failures
    // cannot come from a missing binary.
    QVERIFY(QFileInfo(QStringLiteral(TARVIX_CLI)).isExecutable());
    // 300000 samples, 0.3 s at the rate above, into which the three bursts are added.
    QVector<TestBursts::Sample> samples = TestBursts::noise(300000, 100, 1);
    TestBursts::Shape ook;
    ook.keying = TestBursts::Keying::Ook;
    // Starting 3000 samples before the file cuts the burst: only 17000 of its 20000 samples fall
    // inside. The JSON test expects this burst to be cut and to start at 0.
    ook.start = -3000;
    ook.length = 20000;
    ook.offsetHz = -150000;
    ook.symbolRate = 2000;
    ook.snrDb = 25;
    // Copied from ook, so it keeps the length of 20000 and the SNR of 25 dB; it occupies samples
    // 100000 to 120000.
    TestBursts::Shape fsk = ook;
    fsk.keying = TestBursts::Keying::Fsk;
    fsk.start = 100000;
    fsk.offsetHz = 100000;
    fsk.symbolRate = 10000;
    fsk.deviationHz = 20000;
    fsk.seed = 2;
    // Also a copy of ook, so it keeps a symbol rate, yet the carrier is expected to report none.
    // It occupies samples 200000 to 230000, leaving noise between all three bursts.
    TestBursts::Shape cw = ook;
    cw.keying = TestBursts::Keying::Cw;
    cw.start = 200000;
    cw.length = 30000;
    cw.offsetHz = 50000;
    cw.seed = 3;
    for (const TestBursts::Shape &shape : {ook, fsk, cw})
        TestBursts::addBurst(samples, shape, rate, 100);
    // The same bytes go into the raw file and into the SigMF data file, so the detector should
    // find the same bursts in both and only the known centre differs.
    const QByteArray bytes = TestBursts::toCs16(samples, 10);
    raw = path(QStringLiteral("three.raw"));
    QVERIFY(writeFile(raw, bytes));
    sigmf = path(QStringLiteral("three.sigmf-data"));
    QVERIFY(writeFile(sigmf, bytes));
    // With datatype, rate and centre in the metadata the CLI reads the pair without --format; the
    // empty annotations list is what the --sigmf save replaces.
    QVERIFY(writeFile(path(QStringLiteral("three.sigmf-meta")),
                      QByteArray("{\"global\":{\"core:datatype\":\"ci16_le\",\"core:sample_rate\":1000000,"
                                 "\"core:version\":\"1.0.0\"},\"captures\":[{\"core:sample_start\":0,"
                                 "\"core:frequency\":433920000}],\"annotations\":[]}")));
    // Noise with no burst added, for the runs where nothing is found and the status is 1.
    noise = path(QStringLiteral("noise.raw"));
    QVERIFY(writeFile(noise, TestBursts::toCs16(TestBursts::noise(300000, 100, 4), 10)));
    format = QStringList{QStringLiteral("--format"), QStringLiteral("cs16"), QStringLiteral("-r"), QString::number(rate)};
}

// The header, then one line per burst with the values the detector gives the same file.
void TestCliBursts::csvListsTheBursts()
{
    // The library's own detector is run on the raw file, told the same resolution and rate the CLI
    // gets from format, and its result is what the CLI's CSV must reproduce.
    Recording recording;
    recording.path = raw;
    recording.resolution = ResolutionS16;
    recording.sampleRate = rate;
    const BurstScanResult expected = findBursts(recording);
    QCOMPARE(expected.bursts.size(), 3);

    // Without --json or --sigmf the output is the CSV.
    const Run run = runCli(QStringList{QStringLiteral("bursts")} + format + QStringList{raw});
    QCOMPARE(run.status, 0);
    // A successful run writes nothing on standard error.
    QVERIFY(run.err.isEmpty());
    const QList<QByteArray> lines = run.out.split('\n');
    // Splitting text that ends in '\n' leaves an empty last element, so the header, three rows and
    // that empty string make 5.
    QCOMPARE(lines.size(), 1 + 3 + 1);  // the last line ends with a line feed
    QCOMPARE(QString::fromUtf8(lines[0]), csvKeys.join(QLatin1Char(',')));
    QVERIFY(lines.last().isEmpty());
    // The rows are expected in the detector's order, row k + 1 holding burst k.
    for (int k = 0; k < 3; ++k) {
        const QStringList fields = QString::fromUtf8(lines[k + 1]).split(QLatin1Char(','));
        QCOMPARE(fields.size(), csvKeys.size());
        const Burst &b = expected.bursts[k];
        // The path is printed just as it was given on the command line.
        QCOMPARE(fields[0], raw);
        QCOMPARE(fields[1].toLongLong(), b.start);
        QCOMPARE(fields[2].toLongLong(), b.samples);
        // time_s is the start in seconds rounded to a microsecond, e.g. 100000 / 1000000 = 0.1;
        // duration_s below is computed the same way from the sample count.
        QCOMPARE(fields[3].toDouble(), std::round(double(b.start) / rate * 1e6) / 1e6);
        QCOMPARE(fields[4].toDouble(), std::round(double(b.samples) / rate * 1e6) / 1e6);
        // The printed measurements may differ from the detector's by the CLI's rounding: at most
        // 0.05 for the hertz and dB values, 0.005 for the dBFS levels.
        QVERIFY(std::abs(fields[5].toDouble() - b.offsetHz) <= 0.05);
        QVERIFY(fields[6].isEmpty());  // the centre of a headerless file is not known
        QVERIFY(std::abs(fields[7].toDouble() - b.bandwidthHz) <= 0.05);
        QVERIFY(std::abs(fields[8].toDouble() - b.snrDb) <= 0.05);
        QVERIFY(std::abs(fields[9].toDouble() - b.peakDbfs) <= 0.005);
        QVERIFY(std::abs(fields[10].toDouble() - b.meanDbfs) <= 0.005);
        // The class text is the one modulationName gives for the detector's enum value.
        QCOMPARE(fields[11], modulationName(b.modulation));
    }
    // The carrier has neither element nor rate: empty fields.
    const QStringList carrier = QString::fromUtf8(lines[3]).split(QLatin1Char(','));
    // lines[3] is the third burst, since lines[0] is the header.
    QCOMPARE(carrier[11], QStringLiteral("cw"));
    // Fields 12 and 13 are element_us and symbol_rate.
    QVERIFY(carrier[12].isEmpty() && carrier[13].isEmpty());
}

// One object per line with exactly the CSV's keys and cut, in that order; start and samples
// whole numbers; with the centre known, frequency_hz is absolute.
void TestCliBursts::jsonHasTheKeysAndTheAbsoluteFrequency()
{
    // No format arguments: the pair's metadata supplies datatype and rate.
    const Run run = runCli({QStringLiteral("bursts"), QStringLiteral("--json"), sigmf});
    QCOMPARE(run.status, 0);
    // Trimming drops the final line feed, so exactly three lines are left, one object each.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QStringList keys = csvKeys;
    keys.append(QStringLiteral("cut"));
    // Only the first burst, which begins before the file does, is cut.
    const bool cut[] = {true, false, false};
    const char *classes[] = {"ook", "fsk", "cw"};
    for (int k = 0; k < 3; ++k) {
        const QJsonDocument document = QJsonDocument::fromJson(lines[k]);
        QVERIFY(document.isObject());
        const QJsonObject object = document.object();
        // Equal counts, together with every expected key being found below, rule out any extra
        // key.
        QCOMPARE(object.keys().size(), keys.size());
        // The keys' order is the line's own: each key is found after the one before.
        int at = 0;
        for (const QString &key : keys) {
            // Each search starts where the previous key was found; a missing or earlier key gives
            // -1 or a smaller index and fails. Searching for the quoted key followed by a colon
            // keeps one key name from matching inside a value.
            const int found = lines[k].indexOf('"' + key.toUtf8() + "\":", at);
            QVERIFY2(found >= at, qPrintable(key));
            at = found;
        }
        // The text must hold the start exactly as a whole number. The check below rules out a
        // decimal point after the sample count.
        QVERIFY(lines[k].contains("\"start\":" + QByteArray::number(object.value(QStringLiteral("start")).toVariant().toLongLong())));
        QVERIFY(!lines[k].contains("\"samples\":" + QByteArray::number(object.value(QStringLiteral("samples")).toVariant().toLongLong()) + "."));
        QCOMPARE(object.value(QStringLiteral("path")).toString(), sigmf);
        QCOMPARE(object.value(QStringLiteral("cut")).toBool(), cut[k]);
        QCOMPARE(object.value(QStringLiteral("modulation")).toString(), QLatin1String(classes[k]));
        const double offset = object.value(QStringLiteral("offset_hz")).toDouble();
        // E.g. an offset of about -150000 Hz gives about 433770000 Hz.
        QCOMPARE(object.value(QStringLiteral("frequency_hz")).toDouble(), centre + offset);
    }
    // The cut burst's start is written as a bare 0 followed by the next key, not as 0.0.
    QVERIFY(lines[0].contains("\"start\":0,"));
    // The carrier's element and rate are JSON nulls and lie next to each other in that order.
    QVERIFY(lines[2].contains("\"element_us\":null,\"symbol_rate\":null"));

    // Without a centre: null.
    const Run rawRun = runCli(QStringList{QStringLiteral("bursts"), QStringLiteral("--json")} + format + QStringList{raw});
    QCOMPARE(rawRun.status, 0);
    QVERIFY(rawRun.out.contains("\"frequency_hz\":null"));
}

// The metadata of the recording: its datatype, rate and file, its centre, and one annotation
// per burst with its sample range, absolute edges, class and measurements.
void TestCliBursts::sigmfMetadataHoldsTheBurstsAsAnnotations()
{
    // The JSON lines of the same pair are the reference each annotation is compared against.
    const Run json = runCli({QStringLiteral("bursts"), QStringLiteral("--json"), sigmf});
    const QList<QByteArray> lines = json.out.trimmed().split('\n');
    const QString out = path(QStringLiteral("found.sigmf-meta"));
    // A file already at the output path, and not even JSON, must be replaced by the save.
    QVERIFY(writeFile(out, "an earlier file"));
    const Run run = runCli({QStringLiteral("bursts"), QStringLiteral("--sigmf"), QStringLiteral("-o"), out, sigmf});
    QCOMPARE(run.status, 0);
    // With --sigmf -o the results go only to the file; nothing is printed.
    QVERIFY(run.out.isEmpty());
    const QJsonObject root = QJsonDocument::fromJson(fileBytes(out)).object();
    const QJsonObject global = root.value(QStringLiteral("global")).toObject();
    QCOMPARE(global.value(QStringLiteral("core:datatype")).toString(), QStringLiteral("ci16_le"));
    QCOMPARE(global.value(QStringLiteral("core:sample_rate")).toDouble(), double(rate));
    // The dataset is named by its bare file name, not by its full path.
    QCOMPARE(global.value(QStringLiteral("core:dataset")).toString(), QStringLiteral("three.sigmf-data"));
    // Only the presence of a version is checked, not its value.
    QVERIFY(!global.value(QStringLiteral("core:version")).toString().isEmpty());
    const QJsonArray captures = root.value(QStringLiteral("captures")).toArray();
    QCOMPARE(captures.size(), 1);
    QCOMPARE(captures[0].toObject().value(QStringLiteral("core:frequency")).toDouble(), centre);
    const QJsonArray annotations = root.value(QStringLiteral("annotations")).toArray();
    // One annotation per JSON line, in the same order, compared line by line below.
    QCOMPARE(annotations.size(), lines.size());
    for (int k = 0; k < annotations.size(); ++k) {
        const QJsonObject a = annotations[k].toObject();
        const QJsonObject line = QJsonDocument::fromJson(lines[k]).object();
        QCOMPARE(a.value(QStringLiteral("core:sample_start")).toVariant().toLongLong(), line.value(QStringLiteral("start")).toVariant().toLongLong());
        QCOMPARE(a.value(QStringLiteral("core:sample_count")).toVariant().toLongLong(), line.value(QStringLiteral("samples")).toVariant().toLongLong());
        QCOMPARE(a.value(QStringLiteral("core:label")).toString(), line.value(QStringLiteral("modulation")).toString());
        const double low = a.value(QStringLiteral("core:freq_lower_edge")).toDouble();
        const double high = a.value(QStringLiteral("core:freq_upper_edge")).toDouble();
        const double frequency = line.value(QStringLiteral("frequency_hz")).toDouble();
        // The absolute edges must bracket the absolute frequency and lie a bandwidth apart, to
        // within 1e-3 Hz.
        QVERIFY(low < frequency && frequency < high);
        QVERIFY(std::abs(high - low - line.value(QStringLiteral("bandwidth_hz")).toDouble()) < 1e-3);
        QCOMPARE(a.value(QStringLiteral("tarvix:snr_db")).toDouble(), line.value(QStringLiteral("snr_db")).toDouble());
        QCOMPARE(a.value(QStringLiteral("tarvix:cut")).toBool(), line.value(QStringLiteral("cut")).toBool());
    }
    // The first burst, on-off keyed, has a symbol rate; the carrier's annotation leaves the key
    // out instead of writing null.
    QVERIFY(annotations[0].toObject().contains(QStringLiteral("tarvix:symbol_rate")));
    QVERIFY(!annotations[2].toObject().contains(QStringLiteral("tarvix:symbol_rate")));  // the carrier's is unknown

    // A headerless file: the edges stay relative to the unknown centre; nothing found is an
    // empty list and status 1.
    const Run rawRun = runCli(QStringList{QStringLiteral("bursts"), QStringLiteral("--sigmf"), QStringLiteral("-o"), out}
                              + format + QStringList{raw});
    // The same output file is overwritten from the headerless recording.
    QCOMPARE(rawRun.status, 0);
    const QJsonObject first = QJsonDocument::fromJson(fileBytes(out)).object().value(QStringLiteral("annotations")).toArray()[0].toObject();
    // Relative edges stay within half the 1 MHz rate of zero; an absolute edge would lie near
    // 433.9e6.
    QVERIFY(std::abs(first.value(QStringLiteral("core:freq_lower_edge")).toDouble()) < 500000);
    const Run none = runCli(QStringList{QStringLiteral("bursts"), QStringLiteral("--sigmf"), QStringLiteral("-o"), out}
                            + format + QStringList{noise});
    // Nothing found still writes the file, with an empty annotations list, and gives status 1.
    QCOMPARE(none.status, 1);
    QCOMPARE(QJsonDocument::fromJson(fileBytes(out)).object().value(QStringLiteral("annotations")).toArray().size(), 0);
    // No temporary file of the save is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QStringList{QStringLiteral("found.sigmf-meta*")}, QDir::Files),
             QStringList{QStringLiteral("found.sigmf-meta")});
}

// -o naming one of the recording's own files, under any name, is refused before anything is
// written, and every file of the recording keeps its bytes.
void TestCliBursts::sigmfNeverReplacesTheRecording_data()
{
    // The recording given to the CLI, the path given to -o, and the role name the error message
    // must contain.
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("role");

    const QString meta = path(QStringLiteral("three.sigmf-meta"));
    // Made once for all rows; QFile::link would fail if the link already existed.
    QVERIFY(QFile::link(raw, path(QStringLiteral("link-to-three.raw"))));
    QTest::newRow("the metadata") << sigmf << meta << QStringLiteral("the recording's metadata");
    QTest::newRow("the data") << sigmf << sigmf << QStringLiteral("the recording");
    // "./" gives another string for the same metadata file, so a plain comparison of paths would
    // not catch it.
    QTest::newRow("the metadata by another path") << sigmf << path(QStringLiteral("./three.sigmf-meta"))
                                                  << QStringLiteral("the recording's metadata");
    QTest::newRow("the raw recording") << raw << raw << QStringLiteral("the recording");
    QTest::newRow("the raw recording by a link") << raw << path(QStringLiteral("link-to-three.raw"))
                                                 << QStringLiteral("the recording");
    // three.pos is never written here; the slot below creates it before each row with a marker
    // line, so this row points -o at an existing file.
    QTest::newRow("the raw recording's marker file") << raw << path(QStringLiteral("three.pos"))
                                                     << QStringLiteral("the recording's marker file");
}

void TestCliBursts::sigmfNeverReplacesTheRecording()
{
    QFETCH(QString, recording);
    QFETCH(QString, output);
    QFETCH(QString, role);
    // Written fresh for every row and removed at its end.
    const QString pos = path(QStringLiteral("three.pos"));
    QVERIFY(writeFile(pos, QByteArray("100 #ff0000 Kept\n")));
    // Every file of both recordings is read before the run and compared byte for byte after it.
    const QStringList files = {raw, sigmf, path(QStringLiteral("three.sigmf-meta")), pos};
    QVector<QByteArray> before;
    for (const QString &file : files)
        before.append(fileBytes(file));

    QStringList arguments = {QStringLiteral("bursts"), QStringLiteral("--sigmf"), QStringLiteral("-o"), output};
    // Only the headerless recording needs the format and rate.
    if (recording == raw)
        arguments += format;
    const Run run = runCli(arguments + QStringList{recording});
    // Status 2 and a message naming the role, which shows the run was refused and did not fail for
    // some other reason.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("which no output may replace") && run.err.contains(role.toUtf8()), run.err.constData());
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(fileBytes(files[i]), before[i]);
    // Replacing the link with a regular file would also fail this, even if the raw bytes had been
    // left untouched.
    QVERIFY(QFileInfo(path(QStringLiteral("link-to-three.raw"))).isSymLink());
    // Removed so the file is absent between rows; the next row writes it again.
    QVERIFY(QFile::remove(pos));
}

void TestCliBursts::statuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Only the text checked on standard error; the command's prefix is added in statuses.
    QTest::addColumn<QString>("message");  // in the one line on standard error; empty: no error

    const QStringList bursts = {QStringLiteral("bursts"), QStringLiteral("--format"), QStringLiteral("cs16"),
                                QStringLiteral("-r"), QString::number(rate)};
    // A name that is expected not to exist in the system's temporary folder.
    const QString missing = QDir::temp().filePath(QStringLiteral("tarvix-no-such-recording.raw"));
    QTest::newRow("found") << (bursts + QStringList{raw}) << 0 << QString();
    QTest::newRow("nothing found") << (bursts + QStringList{noise}) << 1 << QString();
    // The message must start with the missing path itself.
    QTest::newRow("missing file") << (bursts + QStringList{missing}) << 2 << missing + QStringLiteral(": no such file");
    // One missing file fails the whole run with status 2, even though the other file has bursts.
    QTest::newRow("one of two missing") << (bursts + QStringList{raw, missing}) << 2 << QStringLiteral("no such file");
    QTest::newRow("a folder") << (bursts + QStringList{dir.path()}) << 2 << QStringLiteral("not a regular file");
    // A headerless file without -r cannot be read, so the run is refused.
    QTest::newRow("no rate") << QStringList{QStringLiteral("bursts"), QStringLiteral("--format"), QStringLiteral("cs16"), raw}
                             << 2 << QStringLiteral("the sample rate is not known");
    QTest::newRow("no file") << bursts << 2 << QStringLiteral("no recording given");
    // 0 lies below the allowed 0.5 to 60 dB.
    QTest::newRow("threshold") << (bursts + QStringList{QStringLiteral("--threshold"), QStringLiteral("0"), raw}) << 2
                               << QStringLiteral("--threshold: must be from 0.5 to 60 dB");
    QTest::newRow("threshold word") << (bursts + QStringList{QStringLiteral("--threshold"), QStringLiteral("high"), raw}) << 2
                                    << QStringLiteral("--threshold: \"high\" is not a number");
    QTest::newRow("hold") << (bursts + QStringList{QStringLiteral("--hold"), QStringLiteral("-1"), raw}) << 2
                          << QStringLiteral("--hold: must be from 0 to 10 s");
    // NaN must be refused; only the option's name is checked in the message.
    QTest::newRow("min-duration") << (bursts + QStringList{QStringLiteral("--min-duration"), QStringLiteral("nan"), raw}) << 2
                                  << QStringLiteral("--min-duration");
    QTest::newRow("sigmf without output") << (bursts + QStringList{QStringLiteral("--sigmf"), raw}) << 2
                                          << QStringLiteral("--sigmf: no output given");
    QTest::newRow("output without sigmf") << (bursts + QStringList{QStringLiteral("-o"), path(QStringLiteral("x.sigmf-meta")), raw})
                                          << 2 << QStringLiteral("only --sigmf writes a file");
    QTest::newRow("sigmf of two") << (bursts + QStringList{QStringLiteral("--sigmf"), QStringLiteral("-o"),
                                                           path(QStringLiteral("x.sigmf-meta")), raw, noise})
                                  << 2 << QStringLiteral("--sigmf describes exactly one recording");
    // A folder at the root that is expected not to exist; only the start of the message, the path,
    // is checked.
    QTest::newRow("sigmf unwritable") << (bursts + QStringList{QStringLiteral("--sigmf"), QStringLiteral("-o"),
                                                               QStringLiteral("/tarvix-no-such-folder/x.sigmf-meta"), raw})
                                      << 2 << QStringLiteral("/tarvix-no-such-folder/x.sigmf-meta: ");
}

void TestCliBursts::statuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Rows with an error expect the message after the "tarvix-cli bursts: " prefix; rows without
    // one pass an empty prefix and message.
    verifyStatusAndMessage(runCli(arguments), status, message.isEmpty() ? QString() : QStringLiteral("tarvix-cli bursts: "),
                           message);
    // The failed save must not have created the missing folder.
    QVERIFY(!QFile::exists(QStringLiteral("/tarvix-no-such-folder")));
}

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCliBursts)
#include "test_cli_bursts.moc"
