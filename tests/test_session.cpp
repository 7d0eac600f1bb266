// The Session on its own: no window, no widget. What it reads, what it computes and what it
// announces, checked against plain sums and hand values.
#include "demolayout.h"
#include "session.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <cstring>

namespace {

// A 16-bit recording of a complex tone at f Hz (amplitude 1000), n samples at rate.
QByteArray toneBytes(int n, double f, int rate)
{
    QByteArray bytes(n * 4, Qt::Uninitialized);
    for (int k = 0; k < n; ++k) {
        // At f = 1000 Hz and rate = 8000 the phase moves by π/4 per sample, so one turn takes 8
        // samples and the tone falls in the bin f/rate·W above the middle of the spectrum.
        const double phase = 2.0 * M_PI * f * k / rate;
        qToLittleEndian<qint16>(qint16(std::lround(1000.0 * std::cos(phase))), bytes.data() + 4 * k);
        qToLittleEndian<qint16>(qint16(std::lround(1000.0 * std::sin(phase))), bytes.data() + 4 * k + 2);
    }
    return bytes;
}

// Only path, resolution and rate are filled in; sampleCount is left for openRecording to work out
// from the file's length, which the tests then read back through session.recording().
Recording rawRecording(const QString &path, int resolution, qint64 rate)
{
    Recording recording;
    recording.path = path;
    recording.resolution = resolution;
    recording.sampleRate = rate;
    return recording;
}

// The bin whose summed frame data is largest, over all whole frames.
int strongestBin(const QVector<float> &frameData, int windowSize)
{
    // One running sum per bin; the integer division drops a trailing partial frame, so 8192 values
    // at W = 512 are 16 whole frames.
    QVector<double> sums(windowSize, 0.0);
    for (int k = 0; k < frameData.size() / windowSize; ++k)
        for (int b = 0; b < windowSize; ++b)
            sums[b] += frameData[k * windowSize + b];
    // std::max_element returns the first of equal largest sums, so on a tie the lowest bin wins.
    return int(std::max_element(sums.begin(), sums.end()) - sums.begin());
}

// Every announcement of a session, in order, as short words.
struct Announcements
{
    // Each signal adds one short word here, in the order the session emits them, so a test can
    // compare the whole sequence at once.
    QStringList events;
    // A copy of every marker list announced, so a test can look at the positions of the last one.
    QVector<MarkerList> markerLists;

    // Only what the session emits after this object is built is heard, so the tests create it
    // after the steps whose announcements they want to leave out.
    explicit Announcements(Session &session)
    {
        QObject::connect(&session, &Session::recordingChanged, [this] { events << QStringLiteral("recording"); });
        QObject::connect(&session, &Session::blockChanged, [this] { events << QStringLiteral("block"); });
        QObject::connect(&session, &Session::blockMarkersChanged, [this](const MarkerList &markers) {
            events << QStringLiteral("markers %1").arg(markers.size());
            markerLists << markers;
        });
        QObject::connect(&session, &Session::markerGroupsChanged, [this] { events << QStringLiteral("groups"); });
        QObject::connect(&session, &Session::correlationChanged, [this] { events << QStringLiteral("correlation"); });
    }
};

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and empties the shared directory, so a file left by one test
    // cannot turn up as a marker file or as a neighbour recording in the next.
    void init();
    void opensAndCountsWholeSamples();
    void readsConvertsAndShifts();
    void runsBeyondTheFileAreZero_data();
    void runsBeyondTheFileAreZero();
    void announcesTheBlockThenItsMarkers();
    void frameDataFollowsTheSettingsAskedFor();
    void failedReadChangesNothing();
    void fileMarkersByGroupAndDeletion();
    void stepsToTheNeighbourKeepingTheFormat();
    void preambleSearchMarksTheBursts();
    void preambleSearchOutcomes();

private:
    // One temporary directory for the whole test object; each test writes its files under it
    // through path().
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

void TestSession::init()
{
    QVERIFY(dir.isValid());
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(path(name));
}

void TestSession::opensAndCountsWholeSamples()
{
    // 1001 bytes: at S16 a sample takes 4 bytes, so 250 are whole and 1 byte is left over; at S8
    // it takes 2 bytes, giving 500.
    QVERIFY(writeFile(path(QStringLiteral("odd.sgn")), QByteArray(1001, '\0')));
    Session session;
    Announcements heard(session);
    QVERIFY(!session.hasRecording());
    session.openRecording(rawRecording(path(QStringLiteral("odd.sgn")), ResolutionS16, 8000));
    QVERIFY(session.hasRecording());
    QCOMPARE(session.recording().sampleCount, qint64(250));  // the last byte is no whole sample
    // Opening announces only the recording; no block has been read yet.
    QCOMPARE(heard.events, QStringList{QStringLiteral("recording")});

    session.openRecording(rawRecording(path(QStringLiteral("odd.sgn")), ResolutionS8, 8000));
    QCOMPARE(session.recording().sampleCount, qint64(500));
}

void TestSession::readsConvertsAndShifts()
{
    // Two samples: (1000, −2000) and (3, 4).
    QByteArray bytes(8, '\0');
    qToLittleEndian<qint16>(1000, bytes.data());
    qToLittleEndian<qint16>(-2000, bytes.data() + 2);
    qToLittleEndian<qint16>(3, bytes.data() + 4);
    qToLittleEndian<qint16>(4, bytes.data() + 6);
    QVERIFY(writeFile(path(QStringLiteral("two.sgn")), bytes));
    Session session;
    session.openRecording(rawRecording(path(QStringLiteral("two.sgn")), ResolutionS16, 8000));

    QCOMPARE(session.readBlock(0, 2).status, BlockReadResult::Read);
    QCOMPARE(session.block().size(), 2);
    QCOMPARE(session.block()[0].re, 1000.0f);
    QCOMPARE(session.block()[0].im, -2000.0f);

    // Inverting negates Q, so −2000 reads as 2000.
    session.setInverted(true);
    session.readBlock(0, 2);
    QCOMPARE(session.block()[0].im, 2000.0f);

    // A quarter of the rate: sample k times e^(−iπk/2), so sample 1 (3 + 4i) becomes 4 − 3i.
    session.setInverted(false);
    session.setCenterFrequency(2000.0);
    session.readBlock(0, 2);
    QVERIFY(std::fabs(session.block()[1].re - 4.0f) < 1e-3f);
    QVERIFY(std::fabs(session.block()[1].im + 3.0f) < 1e-3f);
    // Here the file is 2 samples long and the read took both of them.
    QCOMPARE(session.firstSample(), qint64(0));
    QCOMPARE(session.fileSamplesAtRead(), qint64(2));
}

void TestSession::runsBeyondTheFileAreZero_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("count");

    // Each row is the first sample and the number of samples asked for, against a file of 100
    // samples.
    QTest::newRow("inside") << qint64(10) << qint64(50);
    QTest::newRow("whole file") << qint64(0) << qint64(100);
    QTest::newRow("past the end") << qint64(80) << qint64(50);
    QTest::newRow("negative start") << qint64(-30) << qint64(50);
    QTest::newRow("around the file") << qint64(-5) << qint64(110);
    QTest::newRow("wholly before") << qint64(-500) << qint64(50);
    QTest::newRow("wholly after") << qint64(100) << qint64(20);
    // Close to the largest qint64, yet first + count still fits, so the sample index k computed
    // below does not overflow.
    QTest::newRow("far after") << qint64(9000000000000000000) << qint64(20);
    // A zero count must still read successfully and give an empty block.
    QTest::newRow("empty") << qint64(40) << qint64(0);
}

void TestSession::runsBeyondTheFileAreZero()
{
    QFETCH(qint64, first);
    QFETCH(qint64, count);

    // The same values are written at 1, 2 or 4 bytes each; ±100 fits in a qint8.
    for (int resolution : {ResolutionS8, ResolutionS16, ResolutionF32}) {
        // Sample k of the file holds I = k + 1 and Q = -(k + 1), so 0 can only come from the fill.
        QByteArray file;
        for (int k = 0; k < 100; ++k) {
            for (int value : {k + 1, -(k + 1)}) {
                char bytes[4];
                if (resolution == ResolutionS8) {
                    file += char(qint8(value));
                } else if (resolution == ResolutionS16) {
                    qToLittleEndian<qint16>(qint16(value), bytes);
                    file += QByteArray(bytes, 2);
                } else {
                    qToLittleEndian<float>(float(value), bytes);
                    file += QByteArray(bytes, 4);
                }
            }
        }
        QVERIFY(writeFile(path(QStringLiteral("rec.raw")), file));
        Session session;
        session.openRecording(rawRecording(path(QStringLiteral("rec.raw")), resolution, 8000));

        // A read lying partly or wholly outside the file still reports Read and fills the missing
        // part.
        QCOMPARE(session.readBlock(first, count).status, BlockReadResult::Read);

        QCOMPARE(session.firstSample(), first);
        const SampleBlock &block = session.block();
        QCOMPARE(block.size(), int(count));
        for (qint64 i = 0; i < count; ++i) {
            const qint64 k = first + i;
            // For "negative start" (first −30), i = 30 gives k = 0, the file's first sample, which
            // holds 1.0.
            const float expected = (k >= 0 && k < 100) ? float(k + 1) : 0.0f;
            // A single failure names the resolution and the index instead of reporting each
            // sample.
            if (block[int(i)].re != expected || block[int(i)].im != -expected)
                QFAIL(qPrintable(QStringLiteral("resolution %1, sample %2: %3 %4")
                                     .arg(resolution).arg(i).arg(block[int(i)].re).arg(block[int(i)].im)));
        }
    }
}

void TestSession::announcesTheBlockThenItsMarkers()
{
    // 4096 samples of a 1 kHz tone; the marker file beside it has one marker inside the first 2048
    // samples and one at 3000, past it.
    QVERIFY(writeFile(path(QStringLiteral("rec.sgn")), toneBytes(4096, 1000.0, 8000)));
    QVERIFY(writeFile(path(QStringLiteral("rec.pos")), "100 red Burst\n3000 blue Start\n"));
    Session session;
    session.openRecording(rawRecording(path(QStringLiteral("rec.sgn")), ResolutionS16, 8000));
    // Built after the open, so the recording announcement is not part of the expected list.
    Announcements heard(session);

    QCOMPARE(session.setFileMarkersVisible(true), Session::MarkerLoad::Read);
    session.readBlock(0, 2048);
    // Reading the markers shows them against the block there is (none yet); the read then empties
    // both views and puts back the one marker of the new block.
    QCOMPARE(heard.events, (QStringList{QStringLiteral("groups"), QStringLiteral("markers 0"),
                                        QStringLiteral("block"), QStringLiteral("markers 0"),
                                        QStringLiteral("markers 1")}));
    // Positions are counted from the block's first sample, which is 0 here, so the marker stays at
    // 100.
    QCOMPARE(heard.markerLists.last().at(0).position, 100);

    // Hidden markers are not put back, but the views are still emptied of the last block's.
    heard.events.clear();
    // Hiding reports Hidden; the following read still empties the views before and after the block
    // announcement.
    QCOMPARE(session.setFileMarkersVisible(false), Session::MarkerLoad::Hidden);
    session.readBlock(2048, 2048);
    QCOMPARE(heard.events, (QStringList{QStringLiteral("markers 0"), QStringLiteral("block"),
                                        QStringLiteral("markers 0")}));
}

void TestSession::frameDataFollowsTheSettingsAskedFor()
{
    const int rate = 8000;
    QVERIFY(writeFile(path(QStringLiteral("tone.sgn")), toneBytes(8192, 1000.0, rate)));
    Session session;
    session.openRecording(rawRecording(path(QStringLiteral("tone.sgn")), ResolutionS16, rate));
    session.readBlock(0, 8192);

    // Default settings: W = 512, bin (f/rate·W + W/2).
    QCOMPARE(session.frameData().size(), 8192);
    QCOMPARE(session.frameSettings().windowSize, 512);
    // With 1000 Hz at 8000 Hz and W = 512: 1000·512/8000 = 64 bins above the middle bin 256, so
    // bin 320.
    QCOMPARE(strongestBin(session.frameData(), 512), 1000 * 512 / rate + 256);
    // The frame value of a full-scale tone bin is its amplitude (DFT / W, rectangular window).
    QVERIFY(std::fabs(session.frameData()[1000 * 512 / rate + 256] - 1000.0f) < 2.0f);

    // The first field is the window size and the last the log mode, as the two checks below read
    // them back.
    session.computeFrames(FrameSettings{256, WindowKind::Hann, 1, true});
    QCOMPARE(session.frameSettings().windowSize, 256);
    QVERIFY(session.frameSettings().logMode);
    // 1000·256/8000 = 32 bins above the middle 128, so bin 160.
    QCOMPARE(strongestBin(session.frameData(), 256), 1000 * 256 / rate + 128);
    // dB of the Hann-windowed amplitude: 20·log10(1000 · 0.5) ≈ 54 dB.
    QVERIFY(std::fabs(session.frameData()[1000 * 256 / rate + 128] - 54.0f) < 0.2f);

    // Settings given ahead of a read are those its frame data is computed under.
    session.setFrameSettings(FrameSettings{1024, WindowKind::None, 1, false});
    // The new settings are reported at once, before any read computes frame data with them.
    QCOMPARE(session.frameSettings().windowSize, 1024);
    session.readBlock(0, 8192);
    // 1000·1024/8000 = 128 bins above the middle 512, so bin 640.
    QCOMPARE(strongestBin(session.frameData(), 1024), 1000 * 1024 / rate + 512);
    // Set after the read, so these settings are the ones the next read must use.
    session.setFrameSettings(FrameSettings{256, WindowKind::Hann, 1, true});

    // The next block keeps the settings last asked for; re-tuning moves the tone to 0 Hz.
    session.setCenterFrequency(1000.0);
    session.readBlock(0, 8192);
    QCOMPARE(session.frameSettings().windowSize, 256);
    // With the centre at 1000 Hz the tone sits at 0 Hz, which is the middle bin W/2 = 128.
    QCOMPARE(strongestBin(session.frameData(), 256), 128);
}

void TestSession::failedReadChangesNothing()
{
    // 1000 samples; the read of 200 samples from sample 100 is what the failed read must leave
    // untouched.
    QVERIFY(writeFile(path(QStringLiteral("rec.sgn")), toneBytes(1000, 500.0, 8000)));
    Session session;
    session.openRecording(rawRecording(path(QStringLiteral("rec.sgn")), ResolutionS16, 8000));
    session.readBlock(100, 200);
    const SampleBlock before = session.block();
    const QVector<float> framesBefore = session.frameData();
    Announcements heard(session);

    // With the file gone, the next read cannot open it.
    QVERIFY(QFile::remove(path(QStringLiteral("rec.sgn"))));
    QCOMPARE(session.readBlock(0, 500).status, BlockReadResult::OpenFailed);
    QVERIFY(heard.events.isEmpty());
    QCOMPARE(session.firstSample(), qint64(100));
    QCOMPARE(session.block().size(), before.size());
    // A byte-for-byte comparison of the samples, so values and sign bits alike must match.
    QCOMPARE(std::memcmp(session.block().constData(), before.constData(), size_t(before.size()) * sizeof(Complex32f)), 0);
    QCOMPARE(session.frameData(), framesBefore);
}

void TestSession::fileMarkersByGroupAndDeletion()
{
    // 4000 silent S16 samples; only the markers matter in this test.
    QVERIFY(writeFile(path(QStringLiteral("rec.sgn")), QByteArray(4000 * 4, '\0')));
    // Four parseable lines and one that is not: "not a line" gives no marker, yet it must survive
    // the rewrite below unchanged.
    const QByteArray markerFile = "100 red Burst\n150 blue Start\n900 red Burst\n3000 blue Start\nnot a line\n";
    QVERIFY(writeFile(path(QStringLiteral("rec.pos")), markerFile));
    Session session;
    session.openRecording(rawRecording(path(QStringLiteral("rec.sgn")), ResolutionS16, 8000));
    // The marker file is the recording's path with the suffix .pos.
    QCOMPARE(session.markerFilePath(), path(QStringLiteral("rec.pos")));
    session.setFileMarkersVisible(true);
    session.readBlock(50, 1000);
    Announcements heard(session);

    QCOMPARE(session.fileMarkers().size(), 4);
    // Groups are keyed by a colour value; the key the red lines fall under carries the label
    // Burst.
    QCOMPARE(session.markerLabels().value(0xFFFF0000u), QStringLiteral("Burst"));
    QCOMPARE(session.blockFileMarkers().size(), 3);  // 100, 150, 900; 3000 lies past the block
    // The block starts at sample 50, so file sample 100 shows at block position 50.
    QCOMPARE(session.blockFileMarkers().at(0).position, 50);

    // Hiding the red group leaves only the blue marker inside the block.
    session.setMarkerGroupVisible(0xFFFF0000u, false);
    QCOMPARE(heard.markerLists.last().size(), 1);
    QCOMPARE(heard.markerLists.last().at(0).position, 100);  // 150 − 50, the blue one
    session.setMarkerGroupVisible(0xFFFF0000u, true);
    QCOMPARE(heard.markerLists.last().size(), 3);

    // The block position 850 is sample 900: its record and its line go, every other byte stays.
    QVector<quint64> remove{850};
    // The vector goes in holding block positions and comes back holding file positions: 850 + 50 =
    // 900.
    session.removeMarkers(remove);
    QCOMPARE(remove, QVector<quint64>{900});
    QCOMPARE(session.fileMarkers().size(), 3);
    QFile file(path(QStringLiteral("rec.pos")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("100 red Burst\n150 blue Start\n3000 blue Start\nnot a line\n"));
    QCOMPARE(heard.markerLists.last().size(), 2);

    // Without a marker file the views are emptied and no groups are read.
    QVERIFY(QFile::remove(path(QStringLiteral("rec.pos"))));
    // With no .pos file the load reports NoFile and the stored markers are cleared.
    QCOMPARE(session.setFileMarkersVisible(true), Session::MarkerLoad::NoFile);
    QVERIFY(session.fileMarkers().isEmpty());
}

void TestSession::stepsToTheNeighbourKeepingTheFormat()
{
    // At S8 a sample takes 2 bytes, so a.sgn holds 200 samples and b.sgn 400.
    QVERIFY(writeFile(path(QStringLiteral("a.sgn")), QByteArray(400, '\0')));
    QVERIFY(writeFile(path(QStringLiteral("b.sgn")), QByteArray(800, '\0')));
    QVERIFY(writeFile(path(QStringLiteral("c.other")), QByteArray(800, '\0')));
    Session session;
    // Without an open recording there is no folder to step through.
    QVERIFY(!session.stepRecording(FolderStep::Next));  // nothing open
    session.openRecording(rawRecording(path(QStringLiteral("a.sgn")), ResolutionS8, 1234));

    // There is no .sgn file before a.sgn to step back to.
    QVERIFY(!session.stepRecording(FolderStep::Previous));
    QVERIFY(session.stepRecording(FolderStep::Next));
    QCOMPARE(QFileInfo(session.recording().path).fileName(), QStringLiteral("b.sgn"));
    QCOMPARE(session.recording().resolution, ResolutionS8);
    QCOMPARE(session.recording().sampleRate, qint64(1234));
    // The count is worked out again for the new file, while the resolution and the rate are kept
    // from a.sgn.
    QCOMPARE(session.recording().sampleCount, qint64(400));
    // Only files with the same suffix as the open one count as neighbours.
    QVERIFY(!session.stepRecording(FolderStep::Next));  // c.other is of another type
}

void TestSession::preambleSearchMarksTheBursts()
{
    const QString demo = QStringLiteral(TARVIX_DEMO_DIR);
    Session session;
    session.openRecording(rawRecording(demo + QStringLiteral("/demo.sgn"), ResolutionS16, DemoLayout::SampleRate));
    session.setPreambleFile(demo + QStringLiteral("/preamble.pre"));
    // A block of 200000 samples from the start of the demo recording, read before the search so
    // the search has a block to work on.
    session.readBlock(0, 200000);
    Announcements heard(session);

    // The positions found are block positions where the preamble's correlation marks a burst.
    const PreambleSearchOutcome outcome = session.searchPreamble();
    QCOMPARE(outcome.status, PreambleSearchOutcome::Found);
    QCOMPARE(outcome.positions, (QVector<int>{DemoLayout::BurstStarts[0], DemoLayout::BurstStarts[1]}));
    // One score per block position, the highest where a burst starts.
    QCOMPARE(session.correlationTrace().size(), 200000);
    QVERIFY(session.correlationTrace().at(DemoLayout::BurstStarts[1]) > 0.9f);
    // The trace is announced first, then the search results as a marker list of two.
    QCOMPARE(heard.events, (QStringList{QStringLiteral("correlation"), QStringLiteral("markers 2")}));
    QCOMPARE(session.searchResults().size(), 2);
    QCOMPARE(session.searchResults().at(1).position, DemoLayout::BurstStarts[1]);
    // Search results carry this colour value, which tells them apart from file markers.
    QCOMPARE(session.searchResults().at(1).color, QRgb(0xFFFFFF00));
}

void TestSession::preambleSearchOutcomes()
{
    // 4000 samples of zeros, so any preamble correlates to zero everywhere.
    QVERIFY(writeFile(path(QStringLiteral("zero.sgn")), QByteArray(4000 * 4, '\0')));
    // 3 bytes: less than one 4-byte S16 sample, so nothing can be read from it.
    QVERIFY(writeFile(path(QStringLiteral("short.pre")), QByteArray(3, '\1')));
    QVERIFY(writeFile(path(QStringLiteral("one.pre")), QByteArray("\x10\x00\x10\x00", 4)));
    // Two samples with different bytes, so something remains once their mean is taken away.
    QVERIFY(writeFile(path(QStringLiteral("two.pre")), QByteArray("\x10\x00\x10\x00\xf0\xff\x10\x00", 8)));
    QVERIFY(writeFile(path(QStringLiteral("flat.pre")), QByteArray(4 * 50, '\0')));
    Session session;
    session.setPreambleFile(path(QStringLiteral("one.pre")));
    // With no recording open, the search stops at NoBlock even though a preamble file is set.
    QCOMPARE(session.searchPreamble().status, PreambleSearchOutcome::NoBlock);

    session.openRecording(rawRecording(path(QStringLiteral("zero.sgn")), ResolutionS16, 8000));
    session.readBlock(0, 4000);
    const struct { const char *preamble; PreambleSearchOutcome::Status status; } cases[] = {
        {"missing.pre", PreambleSearchOutcome::NoPreambleFile},
        {"short.pre", PreambleSearchOutcome::EmptyPreamble},
        {"two.pre", PreambleSearchOutcome::NotFound},  // a block of zeros correlates to zero
        // One sample is constant: without its mean nothing is left to match, anywhere.
        {"one.pre", PreambleSearchOutcome::PreambleUnusable},
        {"flat.pre", PreambleSearchOutcome::PreambleUnusable},
    };
    // Each case changes only the preamble file and searches the same zero block.
    for (const auto &c : cases) {
        session.setPreambleFile(path(QLatin1String(c.preamble)));
        QCOMPARE(session.searchPreamble().status, c.status);
    }
    // A "preamble" too long to sit beside the block is refused before it is read.
    QVERIFY(writeFile(path(QStringLiteral("huge.pre")), QByteArray()));
    // 2^34 bytes sized without being written; at 4 bytes per sample that is 2^32 = 4294967296
    // samples.
    QVERIFY(QFile::resize(path(QStringLiteral("huge.pre")), qint64(1) << 34));
    session.setPreambleFile(path(QStringLiteral("huge.pre")));
    const PreambleSearchOutcome huge = session.searchPreamble();
    QCOMPARE(huge.status, PreambleSearchOutcome::PreambleTooLong);
    // The refusal gives both counts, the preamble's and the longest one allowed.
    QVERIFY2(huge.reason.contains(QStringLiteral("the preamble of 4294967296 samples is longer than the longest preamble of 67108864 samples")),
             qPrintable(huge.reason));
}

// The session needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
