// SigMF recordings in the session: annotations as markers, their deletion from the metadata
// (everything else kept in value), and a block saved as a SigMF pair and read back.


#include "fieldrecordings.h"
#include "recordingdescription.h"
#include "session.h"
#include "sigmfmeta.h"
#include "testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace fieldrecordings;

namespace {

// A failed parse gives a null document whose object() is empty, so a corrupt file compares as an
// empty object rather than stopping the test here.
QJsonObject jsonOf(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

// Every slot works on SigMF field recordings in one temporary directory that lives as long as the
// test object and is removed with it.
class TestSessionSigmf : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each slot, so every slot finds the field recordings freshly written even after
    // an earlier slot deleted annotations from one of them.
    void init() { QVERIFY(writeFieldRecordings(dir.path())); }

    // The recording holds three annotations at samples 100, 700 and 1500. Markers with the same
    // label get the same colour, and markerLabels counts each distinct label once.
    void annotationsAreMarkersGroupedByLabel()
    {
        Session session;
        const RecordingDescription described = describeRecordingFile(dir.filePath(QStringLiteral("capture_cu8.sigmf-meta")));
        QCOMPARE(described.status, RecordingDescription::Complete);
        QCOMPARE(described.annotations.size(), 3);
        session.openRecording(described.recording);
        // File markers are loaded only when they are made visible; Read says the annotations were
        // actually taken from the file.
        QCOMPARE(session.setFileMarkersVisible(true), Session::MarkerLoad::Read);
        const MarkerList &markers = session.fileMarkers();
        QCOMPARE(markers.size(), 3);
        QCOMPARE(markers[0].position, 100);
        QCOMPARE(markers[1].position, 700);
        QCOMPARE(markers[2].position, 1500);
        QCOMPARE(markers[0].label, QStringLiteral("burst"));
        QCOMPARE(markers[1].label, QStringLiteral("key fob"));  // the description stands in for a label
        // Markers 0 and 2 share a colour and marker 1 has another, while only two labels are
        // reported, so colour follows the label: three markers with two labels means two of them
        // share one.
        QCOMPARE(markers[0].color, markers[2].color);
        QVERIFY(markers[0].color != markers[1].color);
        QCOMPARE(session.markerLabels().size(), 2);
    }

    // Open, delete one, reopen: exactly that one is gone, every other field keeps its value.
    void deletedAnnotationLeavesTheMetadata()
    {
        const QString metaPath = dir.filePath(QStringLiteral("capture_ci16_le.sigmf-meta"));
        const QJsonObject before = jsonOf(fileBytes(metaPath));
        Session session;
        session.openRecording(describeRecordingFile(metaPath).recording);
        session.setFileMarkersVisible(true);
        // The block starts at sample 500, so removeMarkers takes positions relative to it: 200 +
        // 500 = 700, which is the second annotation, index 1.
        session.readBlock(500, 1000);
        QVector<quint64> positions{200};  // block-relative: sample 700
        session.removeMarkers(positions);

        // The expected metadata is the old one with only index 1 removed. The comparison is of
        // parsed objects, so layout may change but every other value must stay equal.
        QJsonObject expected = before;
        QJsonArray annotations = expected.value(QStringLiteral("annotations")).toArray();
        annotations.removeAt(1);
        expected.insert(QStringLiteral("annotations"), annotations);
        QCOMPARE(jsonOf(fileBytes(metaPath)), expected);

        // A fresh session reads the rewritten file from disk, so this checks what was saved and
        // not the first session's in-memory list.
        Session reopened;
        reopened.openRecording(describeRecordingFile(metaPath).recording);
        reopened.setFileMarkersVisible(true);
        QCOMPARE(reopened.fileMarkers().size(), 2);
        QCOMPARE(reopened.fileMarkers()[0].position, 100);
        QCOMPARE(reopened.fileMarkers()[1].position, 1500);
    }

    // Annotations the reader skipped are no markers: deleting the good one at 100 leaves the
    // skipped one sharing its start, and every other, as it was, in its place.
    void deletionLeavesSkippedAnnotations()
    {
        const QString metaPath = dir.filePath(QStringLiteral("marked.sigmf-meta"));
        // Each sample of the data file takes 4 bytes, so the data covers exactly
        // badAnnotationsSampleCount samples and every annotation start lies inside it.
        QVERIFY(writeFile(metaPath, sigmfMetaWithBadAnnotations()));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("marked.sigmf-data")), QByteArray(4 * badAnnotationsSampleCount, '\0')));
        const QJsonObject before = jsonOf(fileBytes(metaPath));
        Session session;
        session.openRecording(describeRecordingFile(metaPath).recording);
        QCOMPARE(session.setFileMarkersVisible(true), Session::MarkerLoad::Read);
        // Only two of the file's annotations become markers; the rest are skipped by the reader
        // but stay in the JSON.
        QCOMPARE(session.fileMarkers().size(), 2);
        // With the block starting at 0, the relative position 100 is also the absolute sample 100.
        session.readBlock(0, badAnnotationsSampleCount);
        QVector<quint64> positions{100};
        QVERIFY(session.removeMarkers(positions));

        QJsonObject expected = before;
        QJsonArray annotations = expected.value(QStringLiteral("annotations")).toArray();
        // Only the first annotation goes. The skipped one that also starts at 100 stays, so
        // deletion must match the good annotation itself and not every entry with that start.
        annotations.removeAt(0);
        expected.insert(QStringLiteral("annotations"), annotations);
        QCOMPARE(jsonOf(fileBytes(metaPath)), expected);
        QCOMPARE(session.fileMarkers().size(), 1);
        QCOMPARE(session.fileMarkers()[0].position, 700);
    }

    void deletingNothingKeepsTheBytes()
    {
        // Raw bytes are compared here, not parsed JSON: when nothing matches, the file must not be
        // rewritten at all, not even with a new layout.
        const QString metaPath = dir.filePath(QStringLiteral("capture_ci8.sigmf-meta"));
        const QByteArray before = fileBytes(metaPath);
        Session session;
        session.openRecording(describeRecordingFile(metaPath).recording);
        session.setFileMarkersVisible(true);
        session.readBlock(0, 50);
        // The block starts at 0, so 10 is absolute sample 10.
        QVector<quint64> positions{10};
        session.removeMarkers(positions);
        QCOMPARE(fileBytes(metaPath), before);
    }

    // Metadata Qt reads but cannot write back as it was: the deletion is refused with a reason
    // rather than rewriting what the user keeps beside the annotations.
    void unwritableMetadataIsLeftAlone()
    {
        // The text contains embedded NUL characters, which is why it is kept as a char array with
        // an explicit length rather than as a C string.
        static const char nulKeysText[] =
            "{\"global\":{\"core:datatype\":\"cu8\",\"core:sample_rate\":1000},"
            "\"annotations\":[{\"core:sample_start\":10},"
            "{\"core:sample_start\":20,\"cor\0\0\0re\":1,\"cor\0\0\0\0ore\":2}]}";
        // sizeof minus one drops only the terminating NUL; QByteArray built from a plain char
        // pointer would stop at the first embedded one.
        const QByteArray nulKeys(nulKeysText, sizeof nulKeysText - 1);
        // Qt still parses it as an object, so the refusal below is not a parse failure.
        QVERIFY(QJsonDocument::fromJson(nulKeys).isObject());
        // Starts non-empty so that the check after the call proves a refused deletion clears the
        // output.
        QByteArray result = "untouched";
        QString reason;
        // The set holds absolute sample starts; 10 names the first annotation.
        QVERIFY(!deleteSigmfAnnotations(nulKeys, QSet<qint64>{10}, result, &reason));
        QVERIFY(reason.contains(QStringLiteral("cannot be written back")));
        QVERIFY(result.isEmpty());

        // A plain document with an extra top-level key holding an array with a nested object and a
        // null. Deletion succeeds and leaves that key equal in value.
        const QByteArray plain = "{\"annotations\":[{\"core:sample_start\":10},{\"core:sample_start\":20}],\"x\":[1,{\"y\":null}]}";
        QVERIFY(deleteSigmfAnnotations(plain, QSet<qint64>{10}, result, &reason));
        QCOMPARE(jsonOf(result).value(QStringLiteral("annotations")).toArray().size(), 1);
        QCOMPARE(jsonOf(result).value(QStringLiteral("x")), jsonOf(plain).value(QStringLiteral("x")));
    }

    void savedBlockReadsBackAsSigmf()
    {
        Session session;
        // Opened through the data file's path, so the session has to find the matching metadata
        // itself.
        session.openRecording(describeRecordingFile(dir.filePath(QStringLiteral("capture_cu8.sigmf-data"))).recording);
        session.setFileMarkersVisible(true);
        // The offset is added to the recording's own centre frequency of 868.3 MHz, which is
        // checked when the file is read back.
        session.setCenterFrequency(1000.0);
        // The block covers samples 600 to 1599 of the source.
        session.readBlock(600, 1000);
        QString reason;
        const QString out = dir.filePath(QStringLiteral("saved"));
        QVERIFY2(session.saveBlockAsSigmf(out, &reason), qPrintable(reason));

        const RecordingDescription back = describeRecordingFile(out + QStringLiteral(".sigmf-meta"));
        QCOMPARE(back.status, RecordingDescription::Complete);
        // The pair is written as 16-bit integers whatever the source format, here cu8.
        QCOMPARE(back.recording.resolution, ResolutionS16);
        QCOMPARE(back.recording.sampleRate, qint64(1024000));
        QCOMPARE(back.recording.centerFrequency, 868.3e6 + 1000.0);
        QCOMPARE(back.annotations.size(), 2);  // 700 and 1500 lie in 600 .. 1599
        // Annotation starts are made relative to the block: 700 − 600 = 100 and 1500 − 600 = 900.
        QCOMPARE(back.annotations[0].sampleStart, qint64(100));
        QCOMPARE(back.annotations[1].sampleStart, qint64(900));
        const QJsonObject global = jsonOf(fileBytes(out + QStringLiteral(".sigmf-meta"))).value(QStringLiteral("global")).toObject();
        // The global description names the source file the block came from.
        QVERIFY(global.value(QStringLiteral("core:description")).toString().contains(QStringLiteral("capture_cu8.sigmf-data")));

        // The data: the block's values as 16-bit integers, truncated toward zero.
        const QByteArray data = fileBytes(out + QStringLiteral(".sigmf-data"));
        QCOMPARE(data.size(), 1000 * 4);
        const SampleBlock &block = session.block();
        for (int k = 0; k < block.size(); ++k) {
            const qint16 re = qFromLittleEndian<qint16>(data.constData() + 4 * k);
            const qint16 im = qFromLittleEndian<qint16>(data.constData() + 4 * k + 2);
            // std::trunc rounds toward zero, so 12.7 is stored as 12 and −12.7 as −12.
            QCOMPARE(re, qint16(std::trunc(block[k].re)));
            QCOMPARE(im, qint16(std::trunc(block[k].im)));
        }
    }

    void aPairThatCannotBeWrittenLeavesNeither()
    {
        Session session;
        session.openRecording(describeRecordingFile(dir.filePath(QStringLiteral("capture_cu8.sigmf-data"))).recording);
        session.readBlock(0, 100);
        // The metadata's name is taken by a folder, so its file cannot take its place.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("blocked.sigmf-meta")));
        QString reason;
        // Saving fails because the metadata file cannot be created, and a reason must be given.
        QVERIFY(!session.saveBlockAsSigmf(dir.filePath(QStringLiteral("blocked")), &reason));
        QVERIFY(!reason.isEmpty());
        // The data file is absent too, so a failure on one file of the pair leaves neither on
        // disk.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("blocked.sigmf-data"))));
    }

private:
    QTemporaryDir dir;
};

QTEST_GUILESS_MAIN(TestSessionSigmf)
#include "test_session_sigmf.moc"
