// Recordings as the field writes them, opened in the real window: each opens without a question
// at its rate, format and RF, every sample equals a conversion written here byte by byte, and
// stepping through a folder of them reads each one's own metadata.

#include "fieldrecordings.h"
#include "files_fixture.h"
#include "messageboxlog.h"
#include "recording.h"
#include "windowtestmain.h"

#include <QLabel>
#include <QFileInfo>
#include <cmath>
#include <QtEndian>
#include <cstring>
#include <limits>

using namespace filesfixture;
using namespace fieldrecordings;

namespace {

// Opens each recording from writeFieldRecordings in a real window and checks it against the
// fixture's description: the data file path, rate, resolution, sample count, data offset, centre
// frequency and read-outs. Every sample is then compared with component(), which converts the
// payload bytes without using the window. Before each test function, init writes the recordings
// into one temporary folder and installs a dialog handler that rejects and warns, so a recording
// that falls back to the format question shows up in the log. Tests that expect the question
// replace that handler, and cleanup resets all handlers.
int resolutionOf(Samples samples)
{
    // Every value other than U8, S8 and F32 falls to the default, so S16 and any further
    // enumerator count as 16-bit.
    switch (samples) {
    case Samples::U8: return ResolutionU8;
    case Samples::S8: return ResolutionS8;
    case Samples::F32: return ResolutionF32;
    default: return ResolutionS16;
    }
}

// The reference: one component at a time from the payload's bytes.
float component(const FieldRecording &r, qint64 sample, int which)
{
    // Points at the first byte of complex sample `sample`; which is 0 for the real part and 1 for
    // the imaginary part, stored one after the other.
    const uchar *p = reinterpret_cast<const uchar *>(r.payload.constData()) + sample * bytesPerComplex(r.samples);
    switch (r.samples) {
    // Unsigned bytes are centred by subtracting 128 and shifted by half a step: 0 reads as -127.5
    // and 255 as 127.5, so no byte maps to exactly zero.
    case Samples::U8: return float(int(p[which]) - 128) + 0.5f;
    case Samples::S8: return float(qint8(p[which]));
    // Two bytes, low byte first, whatever the host's byte order; the cast to qint16 gives the
    // sign, so bytes 0x18 0xFC make 0xFC18 and read as -1000.
    case Samples::S16: return float(qint16(quint16(p[2 * which] | p[2 * which + 1] << 8)));
    case Samples::F32: {
        // Four bytes assembled little-endian, then copied bit for bit into a float; memcpy does
        // this without breaking aliasing rules.
        const quint32 bits = quint32(p[4 * which]) | quint32(p[4 * which + 1]) << 8 | quint32(p[4 * which + 2]) << 16
                             | quint32(p[4 * which + 3]) << 24;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
    // Reached only for a value outside the four handled formats, since the switch has no default.
    return 0.0f;
}

void refuseTheFormatDialog()
{
    // Every dialog the window runs through UserPrompts is answered Rejected at once, with a
    // warning in the log, so a recording that should open without the question is seen instead of
    // waiting for input.
    UserPrompts::setExecHandler([](QDialog *) {
        qWarning("the format dialog was shown");
        return int(QDialog::Rejected);
    });
}

} // namespace

class TestFilesField : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function: rewrites the field recordings into the shared folder and
    // installs the refusing dialog handler.
    void init()
    {
        QVERIFY(dir.isValid());
        QVERIFY(writeFieldRecordings(dir.path()));
        refuseTheFormatDialog();
    }
    // Several tests install handlers that capture locals by reference; resetting them after each
    // function keeps them from being called once those locals are gone.
    void cleanup() { UserPrompts::resetHandlers(); }

    void opensAtItsOwnRateFormatAndRf_data()
    {
        // Rows carry only an index; the test looks the recording up again in fieldRecordings(), so
        // its order must be the same on both calls.
        QTest::addColumn<int>("index");
        const QVector<FieldRecording> set = fieldRecordings();
        for (int i = 0; i < set.size(); ++i)
            QTest::newRow(qPrintable(set[i].fileName)) << i;
    }

    void opensAtItsOwnRateFormatAndRf()
    {
        QFETCH(int, index);
        const FieldRecording r = fieldRecordings().at(index);
        auto w = makeWindow();
        // Rate 0 means no rate from the command line, so rate and format must come from the file
        // itself.
        w->openSignalFile(dir.filePath(r.fileName), 0);

        // Opening a metadata file makes its data file the current one; both sides are compared as
        // absolute paths.
        QCOMPARE(w->currentFilePath(), QDir(dir.path()).absoluteFilePath(r.dataFileName));
        QCOMPARE(w->currentSampleRate(), r.sampleRate);
        QCOMPARE(w->currentResolution(), resolutionOf(r.samples));
        // Integer division: a trailing partial complex sample is not counted.
        const qint64 samples = r.payload.size() / bytesPerComplex(r.samples);
        QCOMPARE(w->currentSampleCount(), samples);
        // Where the samples begin inside the data file; a wrong offset would shift every sample
        // compared below.
        QCOMPARE(w->currentSession().recording().dataOffset, r.dataOffset);
        QCOMPARE(w->form().label_fsv->text(), QStringLiteral("%1 Hz").arg(r.sampleRate));
        // A NaN centre in the fixture means the recording carries no RF, and the RF value label
        // must then be hidden.
        if (std::isnan(r.centerFrequency)) {
            QVERIFY(!w->currentSession().recording().hasCenterFrequency());
            QVERIFY(w->form().label_rfv->isHidden());
        } else {
            QCOMPARE(w->currentSession().recording().centerFrequency, r.centerFrequency);
            QVERIFY(!w->form().label_rfv->isHidden());
            QCOMPARE(w->form().label_rf->text(), QStringLiteral("RF:"));
            QVERIFY(w->form().label_rfv->text().endsWith(QStringLiteral("Hz")));
        }

        w->readBlock(0, samples + 3);  // three samples past the end read as 0
        const SampleBlock &block = w->currentBlock();
        QCOMPARE(block.size(), int(samples + 3));
        for (qint64 k = 0; k < samples + 3; ++k) {
            const float re = k < samples ? component(r, k, 0) : 0.0f;
            const float im = k < samples ? component(r, k, 1) : 0.0f;
            // Exact float comparison: the window's conversion must equal component() bit for bit,
            // so any added scaling or rounding fails at the first differing sample.
            if (block[int(k)].re != re || block[int(k)].im != im)
                QFAIL(qPrintable(QStringLiteral("sample %1: %2 %3, expected %4 %5")
                                     .arg(k).arg(block[int(k)].re).arg(block[int(k)].im).arg(re).arg(im)));
        }
    }

    // Exact RF texts for three recordings: a .cu8 recognised by its name, and two SigMF pairs
    // opened once by the data file and once by the metadata file.
    void rfReadOutUnits()
    {
        auto w = makeWindow();
        w->openSignalFile(dir.filePath(QStringLiteral("g001_433.92M_250k.cu8")), 0);
        QCOMPARE(w->form().label_rfv->text(), QStringLiteral("433.920 MHz"));
        w->openSignalFile(dir.filePath(QStringLiteral("capture_cf32_le.sigmf-data")), 0);
        QCOMPARE(w->form().label_rfv->text(), QStringLiteral("2.4415 GHz"));
        w->openSignalFile(dir.filePath(QStringLiteral("capture_ci16_le.sigmf-meta")), 0);
        QCOMPARE(w->form().label_rfv->text(), QStringLiteral("7.074 MHz"));
    }

    // A folder of SigMF recordings at different rates: each is shown at its own.
    void steppingReadsEachFilesMetadata()
    {
        // Runs before the functions that add files to the shared folder, so only the field
        // recordings are there; another .sigmf-data file among them would change the expected
        // steps.
        auto w = makeWindow();
        w->openSignalFile(dir.filePath(QStringLiteral("capture_cf32_le.sigmf-meta")), 0);
        // After opening the cf32 metadata its data file is current, and each Next goes to the
        // following .sigmf-data file in name order.
        const QStringList next{QStringLiteral("capture_ci16_le.sigmf-data"), QStringLiteral("capture_ci8.sigmf-data"),
                               QStringLiteral("capture_cu8.sigmf-data")};
        const QVector<FieldRecording> set = fieldRecordings();
        for (const QString &expected : next) {
            w->form().actionNextFile->trigger();
            QCOMPARE(QFileInfo(w->currentFilePath()).fileName(), expected);
            // Finds the fixture entry for the file stepped to and checks that its own rate, format
            // and centre were read, not those of the file before.
            for (const FieldRecording &r : set) {
                if (r.dataFileName != expected)
                    continue;
                QCOMPARE(w->currentSampleRate(), r.sampleRate);
                QCOMPARE(w->currentResolution(), resolutionOf(r.samples));
                QCOMPARE(w->form().label_fsv->text(), QStringLiteral("%1 Hz").arg(r.sampleRate));
                QCOMPARE(w->currentSession().recording().centerFrequency, r.centerFrequency);
                // value(1) is the second sample's real part; it shows the block was reread with
                // the new file's conversion.
                QCOMPARE(w->currentBlock().value(1).re, component(r, 1, 0));
            }
        }
    }

    // A known suffix with a rate on the command line: the suffix's format at that rate.
    void commandLineRateWithAKnownSuffix()
    {
        const QString path = writeFile(dir, QStringLiteral("plain.cu8"), QByteArray("\x00\xff\x80\x7f", 4));
        auto w = makeWindow();
        // The .cu8 suffix gives the format and 12345 the rate, so the refusing handler from init
        // is never reached.
        w->openSignalFile(path, 12345);
        QCOMPARE(w->currentResolution(), ResolutionU8);
        QCOMPARE(w->currentSampleRate(), qint64(12345));
        // The first byte 0 converts as in component(): 0 - 128 + 0.5 = -127.5.
        QCOMPARE(w->currentBlock().value(0).re, -127.5f);
    }

    // A known format without a rate: the dialog asks with the format preselected.
    void aKnownFormatWithoutRateAsksWithTheFormatSet()
    {
        const QString path = writeFile(dir, QStringLiteral("plain.cs8"), QByteArray("\x01\x02\x03\x04", 4));
        int shownResolution = 0;
        // Replaces the refusing handler: records which resolution the dialog shows preselected,
        // supplies the missing rate and accepts.
        UserPrompts::setExecHandler([&shownResolution](QDialog *dialog) {
            auto *format = qobject_cast<DRAWFormatAsDialog *>(dialog);
            shownResolution = format->resolution();
            format->setSampleRate(4000);
            return int(QDialog::Accepted);
        });
        auto w = makeWindow();
        w->openSignalFile(path, 0);
        QCOMPARE(shownResolution, ResolutionS8);
        QCOMPARE(w->currentResolution(), ResolutionS8);
        QCOMPARE(w->currentSampleRate(), qint64(4000));
        // Each setting records where it came from: here the format from the .cs8 suffix and the
        // rate from the dialog.
        QCOMPARE(w->currentSession().recording().formatSource, RecordingSource::suffix());
        QCOMPARE(w->currentSession().recording().rateSource, RecordingSource::dialog());
    }

    // Refused recordings: a message naming the file and the reason, nothing opened.
    void refusedRecordingsSayWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Each row gives a file name, its bytes and a piece of text the message must contain; the
        // quoted datatype is the refused SigMF format.
        QTest::newRow("big-endian SigMF") << "be.sigmf-meta" << sigmfMeta("ci16_be", 1000, 1e6)
                                          << QStringLiteral("\"ci16_be\"");
        QTest::newRow("real-valued SigMF") << "real.sigmf-meta" << sigmfMeta("rf32_le", 1000, 1e6)
                                           << QStringLiteral("\"rf32_le\"");
        QTest::newRow("malformed JSON") << "bad.sigmf-meta" << QByteArray("{\"global\": {") << QStringLiteral("not valid JSON");
        // The trailing space makes 0 a whole value, so a message about another rate that starts
        // with 0 does not match.
        QTest::newRow("zero rate") << "zero.sigmf-meta" << sigmfMeta("cu8", 0, 1e6) << QStringLiteral("core:sample_rate 0 ");
        // A rate is a whole number of hertz; rounding would put every sample at a wrong time.
        QTest::newRow("rate of 0.5") << "half.sigmf-meta" << sigmfMeta("cu8", 1, 1e6).replace("\"core:sample_rate\": 1,", "\"core:sample_rate\": 0.5,")
                                     << QStringLiteral("core:sample_rate 0.5 is not a whole number of Hz");
        QTest::newRow("rate of 48000.5") << "odd.sigmf-meta" << sigmfMeta("cu8", 1, 1e6).replace("\"core:sample_rate\": 1,", "\"core:sample_rate\": 48000.5,")
                                         << QStringLiteral("core:sample_rate 48000.5 is not a whole number of Hz");
        // Cut to its first 30 bytes; the message must mention the fmt chunk.
        QTest::newRow("truncated WAV") << "cut.wav" << wavFile(1, 8000, 16, QByteArray(), QByteArray(400, '\1')).left(30)
                                       << QStringLiteral("fmt");
        // Built by hand with one channel: the fmt body holds format 1, 1 channel, 8000 Hz, 16000
        // bytes per second, 2 bytes per frame and 16 bits, in the standard WAV field order.
        QTest::newRow("mono WAV") << "mono.wav" << QByteArray("RIFF") + le32(36) + "WAVE"
                                                        + chunk("fmt ", le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16))
                                                        + chunk("data", QByteArray(8, '\0'))
                                  << QStringLiteral("1 channels");
    }

    void refusedRecordingsSayWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = writeFile(dir, name, bytes);
        // A metadata file gets its data file beside it: the last four characters, meta, become
        // data, so be.sigmf-meta pairs with be.sigmf-data; the refusal then comes from the
        // metadata, not a missing file.
        if (name.endsWith(QStringLiteral(".sigmf-meta")))
            writeFile(dir, name.left(name.size() - 4) + QStringLiteral("data"), QByteArray(64, '\0'));
        QString shown;
        UserPrompts::setMessageHandler([&shown](QWidget *, QMessageBox::Icon, const QString &, const QString &text) {
            shown = text;
        });
        auto w = makeWindow();
        w->openSignalFile(path, 0);
        QVERIFY2(shown.contains(QFileInfo(path).fileName()), qPrintable(shown));
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        // Each row opens in a fresh window, so no recording at all means the refused one was not
        // opened.
        QVERIFY(!w->currentSession().hasRecording());
    }

    void missingSigmfDataFileIsNamed()
    {
        // Only the metadata is written, so the message must name the data file it points to.
        const QString meta = writeFile(dir, QStringLiteral("alone.sigmf-meta"), sigmfMeta("cu8", 1000, 1e6));
        QString shown;
        UserPrompts::setMessageHandler([&shown](QWidget *, QMessageBox::Icon, const QString &, const QString &text) {
            shown = text;
        });
        auto w = makeWindow();
        w->openSignalFile(meta, 0);
        QVERIFY2(shown.contains(QStringLiteral("alone.sigmf-data")), qPrintable(shown));
        QVERIFY(!w->currentSession().hasRecording());
    }

    // A bad part of a header or metadata is left out, not the recording: it opens, its samples
    // as far as the file holds them, and one message names the file and what was left out.
    void partlyBadRecordingsOpenWithAWarning_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("data");  // of a SigMF pair
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<double>("centre");  // NaN: none
        QTest::addColumn<int>("markers");
        QTest::addColumn<QString>("warning");  // empty: no message at all
        const double none = std::numeric_limits<double>::quiet_NaN();
        const QByteArray payload(400, '\1');  // 100 samples of 16 bits
        // The header still claims all 400 payload bytes; chopping 100 leaves 300, which at 4 bytes
        // per complex sample gives the 75 samples expected.
        QByteArray cut = wavFile(1, 8000, 16, QByteArray(), payload);
        cut.chop(100);
        QTest::newRow("data chunk longer than the file") << "long.wav" << cut << QByteArray() << qint64(75) << none << 0
                                                         << QStringLiteral("the data chunk claims 400 bytes, but only 300 follow");
        // A 20-byte auxi chunk is dropped as too short, but all 100 samples still open.
        QTest::newRow("auxi too short") << "short.wav" << wavFile(1, 8000, 16, chunk("auxi", QByteArray(20, '\0')), payload)
                                        << QByteArray() << qint64(100) << none << 0 << QStringLiteral("auxi chunk is too short");
        // A centre with every bit set is not taken: there is no centre, and the message names the
        // value.
        QTest::newRow("auxi centre all ones") << "ones.wav" << wavFile(1, 8000, 16, auxiChunk(0xFFFFFFFFu), payload)
                                              << QByteArray() << qint64(100) << none << 0 << QStringLiteral("4294967295 Hz is ignored");
        // Bytes that are no dates around a centre that looks like one: a chunk of garbage.
        QByteArray garbage = auxiChunk(100000000u);
        // Bytes 8 to 39 are the same 32 that the dated row below fills with its start and stop
        // times.
        for (int k = 8; k < 40; ++k)
            garbage[k] = char(0x5A + 37 * k);
        QTest::newRow("auxi of garbage") << "garbage.wav" << wavFile(1, 8000, 16, garbage, payload) << QByteArray() << qint64(100) << none << 0
                                         << QStringLiteral("100000000 Hz is ignored");
        // 2024-01-01 (a Monday) 12:00:00.000 to 12:00:05.250: what SDR# writes, taken.
        QByteArray dated = auxiChunk(433920000u);
        // Eight 16-bit fields per time; start and stop differ only in the last two.
        const quint16 start[8] = {2024, 1, 1, 1, 12, 0, 0, 0};
        const quint16 stop[8] = {2024, 1, 1, 1, 12, 0, 5, 250};
        for (int k = 0; k < 8; ++k) {
            // Written little-endian: the start time from byte 8 and the stop time from byte 24 of
            // the chunk, 16 bytes each.
            qToLittleEndian<quint16>(start[k], dated.data() + 8 + 2 * k);
            qToLittleEndian<quint16>(stop[k], dated.data() + 24 + 2 * k);
        }
        QTest::newRow("auxi with dates") << "dated.wav" << wavFile(1, 8000, 16, dated, payload) << QByteArray() << qint64(100) << 433920000.0
                                         << 0 << QString();
        // No auxi chunk: the centre comes from the number before Hz in the file name.
        QTest::newRow("centre from the name") << "SDRSharp_20240101_120000Z_868300000Hz_IQ.wav"
                                              << wavFile(1, 8000, 16, QByteArray(), payload) << QByteArray() << qint64(100)
                                              << 868300000.0 << 0 << QString();
        QTest::newRow("auxi centre wins over the name") << "SDRSharp_20240101_120000Z_868300000Hz_IQ.wav"
                                                        << wavFile(1, 8000, 16, dated, payload) << QByteArray()
                                                        << qint64(100) << 433920000.0 << 0 << QString();
        // The generator's annotations reach sample 1500; 1000 samples of data end before it.
        QTest::newRow("annotation past the data") << "past.sigmf-meta" << sigmfMeta("cu8", 1000, 1e6)
                                                  << QByteArray(2000, '\0') << qint64(1000) << 1e6
                                                  << 2 << QStringLiteral("skipped annotations: 1 ");
        // The fixture's own counts: four bytes per sample in the data file and the number of
        // annotations it expects to be skipped.
        QTest::newRow("bad annotations among good") << "marked.sigmf-meta" << sigmfMetaWithBadAnnotations()
                                                    << QByteArray(4 * badAnnotationsSampleCount, '\0')
                                                    << qint64(badAnnotationsSampleCount) << none << 2
                                                    << QStringLiteral("skipped annotations: %1 ").arg(badAnnotationsSkipped);
    }

    void partlyBadRecordingsOpenWithAWarning()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, data);
        QFETCH(qint64, samples);
        QFETCH(double, centre);
        QFETCH(int, markers);
        QFETCH(QString, warning);
        const QString path = writeFile(dir, name, bytes);
        if (!data.isEmpty())
            writeFile(dir, name.left(name.size() - 4) + QStringLiteral("data"), data);
        // Collects the message boxes shown while it lives; the test reads them back through
        // boxes.shown.
        MessageBoxLog boxes;
        auto w = makeWindow();
        w->openSignalFile(path, 0);

        QVERIFY(w->currentSession().hasRecording());
        QCOMPARE(w->currentSampleCount(), samples);
        // The first block must hold exactly the samples the file has, so a short data chunk also
        // shortens the block read.
        QCOMPARE(w->currentBlock().size(), int(samples));
        QCOMPARE(w->currentSession().recording().hasCenterFrequency(), !std::isnan(centre));
        if (!std::isnan(centre))
            QCOMPARE(w->currentSession().recording().centerFrequency, centre);
        // Rows without markers expect NoFile when markers are made visible; rows with markers
        // expect Read and that many markers kept.
        QCOMPARE(w->currentSession().setFileMarkersVisible(true), markers ? Session::MarkerLoad::Read : Session::MarkerLoad::NoFile);
        QCOMPARE(w->currentSession().fileMarkers().size(), markers);
        if (warning.isEmpty()) {
            QVERIFY(boxes.shown->isEmpty());
            return;
        }
        // One message, even when several parts were left out, and it names both the file and the
        // part.
        QCOMPARE(boxes.shown->size(), 1);
        const QString text = boxes.shown->first().text;
        QVERIFY2(text.contains(name) && text.contains(warning), qPrintable(text));
    }

    // Metadata without a rate leaves it to the user, as a file without metadata does.
    void sigmfWithoutRateAsksForIt()
    {
        const QString meta = writeFile(dir, QStringLiteral("norate.sigmf-meta"), R"({"global":{"core:datatype":"ci8"}})");
        writeFile(dir, QStringLiteral("norate.sigmf-data"), QByteArray(64, '\0'));
        int offered = 0;
        UserPrompts::setExecHandler([&offered](QDialog *dialog) {
            auto *format = qobject_cast<DRAWFormatAsDialog *>(dialog);
            offered = format->resolution();
            format->setSampleRate(4000);
            return int(QDialog::Accepted);
        });
        auto w = makeWindow();
        w->openSignalFile(meta, 0);
        // The dialog opens with the metadata's ci8 already selected as 8-bit signed; only the rate
        // comes from the user.
        QCOMPARE(offered, ResolutionS8);
        QCOMPARE(w->currentSampleRate(), qint64(4000));
        QCOMPARE(w->currentSession().recording().formatSource, RecordingSource::sigmf());
        QCOMPARE(w->currentSession().recording().rateSource, RecordingSource::dialog());
    }

private:
    // Created once with the test object and shared by every test function, so files one function
    // adds stay there for the ones after it.
    QTemporaryDir dir;
};

TARVIX_WINDOW_TEST_MAIN(TestFilesField)
#include "test_files_field.moc"
