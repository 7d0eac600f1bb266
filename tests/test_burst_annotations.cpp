// Links: tarvix_analysis
// Bursts with kinds and labels saved as SigMF annotations: read back, beside what other programs
// wrote, a second save replacing only Tarvix's own, the recording never written.
#include "testfiles.h"
#include "burstannotations.h"
#include "burstexport.h"
#include "recordingdescription.h"
#include "sigmfmeta.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Builds an on-off keyed burst whose band runs from 15000 to 25000 Hz around an offset of 20000
// Hz, with pulse-width coding and two identical rows. Only the start, length, kind and label vary
// between callers, so every other field can be checked against these fixed values once they have
// been saved and read back.
AnnotatedBurst burstAt(qint64 start, qint64 samples, int kind, const QString &label)
{
    AnnotatedBurst b;
    b.burst.start = start;
    b.burst.samples = samples;
    b.burst.offsetHz = 20000;
    b.burst.lowHz = 15000;
    b.burst.highHz = 25000;
    b.burst.bandwidthHz = 10000;
    b.burst.modulation = Modulation::Ook;
    b.burst.symbolRate = 2000;
    b.kind = kind;
    b.label = label;
    b.coding = LineCoding::Pwm;
    b.rows = {"1011", "1011"};
    return b;
}

// Reads the metadata as raw JSON rather than through parseSigmfMeta, so fields that the parser
// does not model, and their exact values, can be compared. A missing file or one that is not an
// object gives an empty array.
QJsonArray annotationsIn(const QString &path)
{
    return QJsonDocument::fromJson(fileBytes(path)).object().value(QStringLiteral("annotations")).toArray();
}

// Foreign annotations: one overlapping another, one beyond the data, labels of any characters,
// fields of their own; and global fields nobody here knows.
const char foreignMeta[] =
    "{\n"
    " \"global\": {\"core:datatype\": \"cu8\", \"core:sample_rate\": 1000000, \"core:version\": \"1.0.0\",\n"
    "            \"core:author\": \"someone\", \"other:calibration\": {\"gain\": [1, 2.5], \"note\": \"ünïcode ✓\"}},\n"
    " \"captures\": [{\"core:sample_start\": 0, \"core:frequency\": 433920000, \"other:x\": true}],\n"
    " \"annotations\": [\n"
    "  {\"core:sample_start\": 100, \"core:sample_count\": 5000, \"core:label\": \"wide \\\"one\\\"\\n\\t🙂\"},\n"
    "  {\"core:sample_start\": 3000, \"core:sample_count\": 100, \"core:label\": \"\", \"other:y\": null},\n"
    "  {\"core:sample_start\": 999999999, \"core:sample_count\": 10, \"core:description\": \"past the end\"}\n"
    " ],\n"
    " \"other:top\": [1, {\"a\": \"b\"}]\n"
    "}\n";

} // namespace

// Every slot writes into one shared temporary directory, so each test uses file names of its own
// to keep the files of earlier slots out of its checks.
class TestBurstAnnotations : public QObject
{
    Q_OBJECT

private slots:
    void rawRecordingGetsMetadataBesideIt();
    void foreignAnnotationsAndFieldsAreKept();
    void refusals_data();
    void refusals();
    void exportNamesSortAndStayApart();

private:
    // Removed with all its files when the test object is destroyed, so nothing is left on disk
    // between runs.
    QTemporaryDir dir;
};

void TestBurstAnnotations::rawRecordingGetsMetadataBesideIt()
{
    Recording recording;
    recording.path = dir.filePath(QStringLiteral("door_433.92M_1000k.cu8"));
    recording.resolution = ResolutionU8;
    recording.sampleRate = 1000000;
    recording.centerFrequency = 433.92e6;
    recording.sampleCount = 50000;
    const QByteArray samples(100000, '\x80');
    QVERIFY(writeFile(recording.path, samples));

    const QVector<AnnotatedBurst> bursts = {burstAt(1000, 2000, 1, QStringLiteral("door bell")), burstAt(9000, 500, 2, QString())};
    QString reason;
    QVERIFY2(saveBurstAnnotations(recording, burstAnnotations(recording, bursts), &reason), qPrintable(reason));
    // The metadata sits beside the raw file with only the extension swapped; the dots inside
    // "433.92M" stay part of the base name.
    const QString meta = dir.filePath(QStringLiteral("door_433.92M_1000k.sigmf-meta"));
    QCOMPARE(annotationsPathOf(recording), meta);
    QCOMPARE(fileBytes(recording.path), samples);

    SigmfMeta read;
    QVERIFY2(parseSigmfMeta(fileBytes(meta), read, &reason), qPrintable(reason));
    QCOMPARE(read.resolution, int(ResolutionU8));
    QCOMPARE(read.sampleRate, qint64(1000000));
    QCOMPARE(read.annotations.size(), 2);
    QCOMPARE(read.annotations[0].sampleStart, qint64(1000));
    QCOMPARE(read.annotations[0].sampleCount, qint64(2000));
    QCOMPARE(read.annotations[0].label, QStringLiteral("door bell"));
    QCOMPARE(read.annotations[1].label, QStringLiteral("ook"));  // unlabelled: its class
    const QJsonObject root = QJsonDocument::fromJson(fileBytes(meta)).object();
    // The dataset field holds the recording's bare file name, not its path, so the pair still
    // matches after the folder is moved.
    QCOMPARE(root.value(QStringLiteral("global")).toObject().value(QStringLiteral("core:dataset")).toString(),
             QStringLiteral("door_433.92M_1000k.cu8"));
    const QJsonObject first = root.value(QStringLiteral("annotations")).toArray()[0].toObject();
    // The edges are absolute: the centre frequency plus the burst's low and high offsets,
    // 433920000 + 15000 = 433935000 here.
    QCOMPARE(first.value(QStringLiteral("core:freq_lower_edge")).toDouble(), 433.92e6 + 15000);
    QCOMPARE(first.value(QStringLiteral("core:freq_upper_edge")).toDouble(), 433.92e6 + 25000);
    QCOMPARE(first.value(QStringLiteral("tarvix:kind")).toInt(), 1);
    QCOMPARE(first.value(QStringLiteral("tarvix:coding")).toString(), QStringLiteral("pwm"));
    QCOMPARE(first.value(QStringLiteral("tarvix:rows")).toArray().size(), 2);

    // Saved again with one burst relabelled: the file beside it is Tarvix's to update.
    QVector<AnnotatedBurst> again = bursts;
    again[1].label = QStringLiteral("remote");
    QVERIFY2(saveBurstAnnotations(recording, burstAnnotations(recording, again), &reason), qPrintable(reason));
    QVERIFY(parseSigmfMeta(fileBytes(meta), read, &reason));
    QCOMPARE(read.annotations.size(), 2);
    QCOMPARE(read.annotations[1].label, QStringLiteral("remote"));
    QCOMPARE(fileBytes(recording.path), samples);

    // The metadata opens as the recording it names, with the labels; saving from it again
    // writes into it.
    const RecordingDescription opened = describeRecordingFile(meta);
    // Opening the .sigmf-meta itself resolves the recording named by its dataset field and carries
    // the annotations along.
    QVERIFY2(opened.status == RecordingDescription::Complete, qPrintable(opened.reason));
    // Compared canonically because the two paths may reach the same file by different spellings or
    // links.
    QCOMPARE(QFileInfo(opened.recording.path).canonicalFilePath(), QFileInfo(recording.path).canonicalFilePath());
    QCOMPARE(opened.recording.sampleCount, qint64(50000));
    QCOMPARE(opened.recording.sampleRate, qint64(1000000));
    QCOMPARE(opened.annotations.size(), 2);
    QCOMPARE(opened.annotations[0].label, QStringLiteral("door bell"));
    // Once opened from metadata, the recording saves back into that same file rather than into a
    // newly derived one.
    QCOMPARE(annotationsPathOf(opened.recording), opened.recording.metadataPath);
    again[0].label = QStringLiteral("bell");
    QVERIFY2(saveBurstAnnotations(opened.recording, burstAnnotations(opened.recording, again), &reason), qPrintable(reason));
    QCOMPARE(describeRecordingFile(meta).annotations[0].label, QStringLiteral("bell"));
    QCOMPARE(fileBytes(recording.path), samples);
}

void TestBurstAnnotations::foreignAnnotationsAndFieldsAreKept()
{
    Recording recording;
    // The SigMF pair form: data and metadata share a base name, and metadataPath is set
    // explicitly.
    recording.path = dir.filePath(QStringLiteral("pair.sigmf-data"));
    recording.metadataPath = dir.filePath(QStringLiteral("pair.sigmf-meta"));
    recording.resolution = ResolutionU8;
    recording.sampleRate = 1000000;
    recording.centerFrequency = 433.92e6;
    recording.sampleCount = 20000;
    const QByteArray samples(40000, '\x80');
    QVERIFY(writeFile(recording.path, samples));
    // Starts from metadata written by another program, with an overlapping annotation, one
    // starting far past the 20000 samples and keys outside the core namespace.
    QVERIFY(writeFile(recording.metadataPath, foreignMeta));
    const QJsonObject before = QJsonDocument::fromJson(foreignMeta).object();

    QString reason;
    // Starts 50, 2000 and 4000 interleave with the foreign starts 100, 3000 and 999999999, which
    // tests the merge order.
    const QVector<AnnotatedBurst> first = {burstAt(50, 400, 1, QStringLiteral("a")), burstAt(2000, 300, 1, QStringLiteral("a")),
                                           burstAt(4000, 300, 2, QString())};
    QVERIFY2(saveBurstAnnotations(recording, burstAnnotations(recording, first), &reason), qPrintable(reason));
    QJsonObject after = QJsonDocument::fromJson(fileBytes(recording.metadataPath)).object();
    QJsonArray annotations = after.value(QStringLiteral("annotations")).toArray();
    // Three foreign annotations plus three new ones.
    QCOMPARE(annotations.size(), 6);
    // Ours go in by their starts; theirs keep their order and every field.
    const QVector<qint64> starts = {50, 100, 2000, 3000, 4000, 999999999};
    // Expected origin of each annotation, position by position in the merged array, matching the
    // starts above.
    const QVector<bool> ours = {true, false, true, false, true, false};
    QJsonArray theirs;
    for (int i = 0; i < annotations.size(); ++i) {
        QCOMPARE(qint64(annotations[i].toObject().value(QStringLiteral("core:sample_start")).toDouble()), starts[i]);
        QCOMPARE(isTarvixAnnotation(annotations[i]), ours[i]);
        if (!ours[i])
            theirs.append(annotations[i]);
    }
    // Whole JSON objects are compared, so the escaped label, the empty label, the null field and
    // the description must all survive the save unchanged.
    QCOMPARE(theirs, before.value(QStringLiteral("annotations")).toArray());
    // With the annotations removed on both sides, global, captures and the unknown top-level key
    // must be exactly as they were.
    after.remove(QStringLiteral("annotations"));
    QJsonObject rest = before;
    rest.remove(QStringLiteral("annotations"));
    QCOMPARE(after, rest);

    // A second save replaces only Tarvix's own: two bursts now, theirs as they were.
    const QVector<AnnotatedBurst> second = {burstAt(2500, 100, 1, QStringLiteral("b")), burstAt(9000, 100, 1, QStringLiteral("b"))};
    // The burst at 9000 lies beyond every foreign start except the last, so it is merged by
    // position too.
    QVERIFY2(saveBurstAnnotations(recording, burstAnnotations(recording, second), &reason), qPrintable(reason));
    annotations = annotationsIn(recording.metadataPath);
    // Three foreign and two new: the three earlier Tarvix annotations are gone.
    QCOMPARE(annotations.size(), 5);
    theirs = QJsonArray();
    int tarvix = 0;
    for (const QJsonValue &a : annotations) {
        if (isTarvixAnnotation(a)) {
            ++tarvix;
            QCOMPARE(a.toObject().value(QStringLiteral("core:label")).toString(), QStringLiteral("b"));
        } else {
            theirs.append(a);
        }
    }
    QCOMPARE(tarvix, 2);
    QCOMPARE(theirs, before.value(QStringLiteral("annotations")).toArray());
    QCOMPARE(fileBytes(recording.path), samples);
    SigmfMeta read;
    QVERIFY2(parseSigmfMeta(fileBytes(recording.metadataPath), read, &reason), qPrintable(reason));
    // The merged file is still valid SigMF to the parser, out-of-range foreign annotation
    // included.
    QCOMPARE(read.annotations.size(), 5);
}

void TestBurstAnnotations::refusals_data()
{
    // Decides below whether metadataPath is set or left to be derived.
    QTest::addColumn<QString>("name");      // the recording's file; a pair when it ends in .sigmf-data
    QTest::addColumn<QByteArray>("meta");   // what its metadata holds before
    QTest::addColumn<QString>("message");
    // Truncated JSON: the save must refuse rather than overwrite a file it cannot read.
    QTest::newRow("not JSON") << QStringLiteral("bad.sigmf-data") << QByteArray("{\"global\": ") << QStringLiteral("not a JSON object");
    QTest::newRow("annotations no list") << QStringLiteral("bad2.sigmf-data") << QByteArray("{\"annotations\": 3}")
                                         << QStringLiteral("annotations is not a list");
    // The keys contain NUL bytes; sizeof minus one keeps them while dropping the terminator,
    // giving JSON that the save must refuse because it could not write it back unchanged.
    static const char nulKeys[] = "{\"annotations\":[{\"core:sample_start\":20,\"cor\0\0\0re\":1,\"cor\0\0\0\0ore\":2}]}";
    QTest::newRow("values not kept") << QStringLiteral("nul.sigmf-data") << QByteArray(nulKeys, sizeof nulKeys - 1)
                                     << QStringLiteral("cannot be written back unchanged");
    // A raw recording whose neighbouring metadata names a different dataset, so that metadata is
    // not this recording's to update.
    QTest::newRow("beside another recording") << QStringLiteral("other.cu8")
                                              << QByteArray("{\"global\": {\"core:dataset\": \"other.cs16\"}, \"annotations\": []}")
                                              << QStringLiteral("describes another recording than other.cu8");
}

void TestBurstAnnotations::refusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, meta);
    QFETCH(QString, message);
    Recording recording;
    recording.path = dir.filePath(name);
    recording.resolution = ResolutionU8;
    recording.sampleRate = 1000000;
    recording.sampleCount = 100;
    // Only the pair form gets an explicit metadata path; the raw .cu8 row relies on
    // annotationsPathOf to derive one.
    if (name.endsWith(QLatin1String(".sigmf-data")))
        recording.metadataPath = sigmfMetaPath(recording.path);
    QVERIFY(writeFile(recording.path, QByteArray(200, '\x80')));
    const QString metaPath = annotationsPathOf(recording);
    QVERIFY(writeFile(metaPath, meta));
    QString reason;
    // Each row must fail even though the burst itself is valid; the refusal comes only from the
    // existing metadata.
    QVERIFY(!saveBurstAnnotations(recording, burstAnnotations(recording, {burstAt(10, 20, 1, QStringLiteral("x"))}), &reason));
    // The reason names the metadata file first, followed by ": ", then the specific cause taken
    // from the data row.
    QVERIFY2(reason.startsWith(metaPath + QStringLiteral(": ")) && reason.contains(message), qPrintable(reason));
    // A refused save must leave the existing metadata byte for byte as it was.
    QCOMPARE(fileBytes(metaPath), meta);
    // Any file with ".sigmf-meta." in its name would be a leftover of writing through a temporary
    // beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".sigmf-meta.")).size(), 0);  // no temporary left
}

// Names sort by time whatever the labels; two bursts starting on one sample keep a pair each;
// labels are made safe for a file name.
void TestBurstAnnotations::exportNamesSortAndStayApart()
{
    // Runs of unsafe characters become one underscore and the emoji is dropped; leading dots and
    // slashes and trailing dots are trimmed, giving door_bell_front_ok.
    QCOMPARE(fileNameSafe(QStringLiteral("../door bell: \"front\"/ ⚡ ok..")), QStringLiteral("door_bell_front_ok"));
    // Nothing but separators leaves an empty name, so the caller must supply a fallback.
    QCOMPARE(fileNameSafe(QStringLiteral(" / ")), QString());
    // Long labels are cut to 48 characters.
    QCOMPARE(fileNameSafe(QString(100, QLatin1Char('a'))).size(), 48);
    // Non-ASCII letters, digits and hyphens are kept as they are.
    QCOMPARE(fileNameSafe(QStringLiteral("Türklingel-2")), QStringLiteral("Türklingel-2"));

    Recording recording;
    recording.path = dir.filePath(QStringLiteral("many.cu8"));
    recording.resolution = ResolutionU8;
    recording.sampleRate = 1000000;
    recording.sampleCount = 200000;
    QByteArray samples(400000, '\x80');
    samples[2 * 95000] = char(0xff);  // the first sample of the second burst's pair, 5 ms before it
    QVERIFY(writeFile(recording.path, samples));
    // Two bursts start at sample 100000 with different kinds; the last burst ends exactly at the
    // recording's end, 200000.
    const QVector<AnnotatedBurst> bursts = {burstAt(9000, 100, 2, QStringLiteral("zz")), burstAt(100000, 50, 1, QStringLiteral("a/b")),
                                            burstAt(100000, 80, 3, QString()), burstAt(199990, 10, 1, QStringLiteral("end"))};
    QStringList written;
    QString reason;
    // The nested folder does not exist yet, so the export has to create both levels.
    const QString folder = dir.filePath(QStringLiteral("pairs/deeper"));
    QVERIFY2(exportBurstPairs(recording, bursts, folder, BurstExportSettings(), &written, &reason), qPrintable(reason));
    // Starts are zero-padded to six digits (9000 becomes 009000) so names sort by time; "a/b"
    // becomes a_b, and the unlabelled kind-3 burst is named by its kind and modulation.
    const QStringList expected = {QStringLiteral("many_009000_zz"), QStringLiteral("many_100000_a_b"),
                                  QStringLiteral("many_100000_kind3_ook"), QStringLiteral("many_199990_end")};
    QStringList names;
    for (const QString &path : written)
        names << QFileInfo(path).fileName();
    QCOMPARE(names, expected);
    QStringList sorted = QDir(folder).entryList({QStringLiteral("*.sigmf-meta")}, QDir::Files, QDir::Name);
    for (QString &name : sorted)
        name.chop(11);
    QCOMPARE(sorted, expected);
    // The margin stops at the recording's ends: 5000 before, 0 after the last burst.
    QCOMPARE(QFileInfo(written[3] + QStringLiteral(".sigmf-data")).size(), qint64(5010 * 8));
    const QByteArray second = fileBytes(written[1] + QStringLiteral(".sigmf-data"));
    // Exported as cf32, two 4-byte floats per sample: 5000 + 50 + 5000 samples × 8 = 80080 bytes.
    // The last burst has 5000 + 10 = 5010 samples, because it ends at sample 200000.
    QCOMPARE(second.size(), (5000 + 50 + 5000) * 8);
    float first = 0;
    std::memcpy(&first, second.constData(), 4);
    QCOMPARE(first, float((255 - 127.5) / 127.5));
    // Saved into the same folder again: the same names, and same-start bursts still apart.
    QVERIFY(exportBurstPairs(recording, {bursts[1], bursts[1]}, folder, BurstExportSettings(), &written, &reason));
    // The base name many_100000_a_b already exists, so the repeated burst gets the suffix _2
    // instead of overwriting it.
    QCOMPARE(QFileInfo(written.last()).fileName(), QStringLiteral("many_100000_a_b_2"));

    // With progress: each burst reported before it is written; a cancel stops before the next.
    QVector<qint64> reported;
    // Called with the number of bursts done and the total; cancelling at done == 1 lets the first
    // burst finish and stops before the second.
    JobProgress progress([&](qint64 done, qint64 total) {
        reported.append(done);
        QCOMPARE(total, qint64(bursts.size()));
        if (done == 1)
            progress.cancel();
    });
    written.clear();
    const QString other = dir.filePath(QStringLiteral("cancelled"));
    // A cancelled export still returns true; only what was written is listed.
    QVERIFY(exportBurstPairs(recording, bursts, other, BurstExportSettings(), &written, &reason, &progress));
    // Reported at 0 before the first burst and at 1 before the second, when the cancel takes
    // effect.
    QCOMPARE(reported, (QVector<qint64>{0, 1}));
    QCOMPARE(written.size(), 1);
    // The one finished burst is a .sigmf-meta and .sigmf-data pair: two files.
    QCOMPARE(QDir(other).entryList(QDir::Files).size(), 2);
}

// Runs the slots without a GUI application object, since they only touch files and JSON.
QTEST_GUILESS_MAIN(TestBurstAnnotations)
#include "test_burst_annotations.moc"
