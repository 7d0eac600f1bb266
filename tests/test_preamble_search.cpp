// The preamble search of the main window: choosing the preamble file, the warning and debug
// message when it is missing or unreadable, and the search itself on hand-made recordings and
// on the demo recording. Message boxes are answered through UserPrompts.
#include "demolayout.h"
#include "mainwindow.h"
#include "testfiles.h"
#include "tracecompute.h"
#include "userprompts.h"
#include "test_markers_probe.h"
#include "windowtestmain.h"
#include "messageboxlog.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Deterministic pseudo-random numbers of our own, so the recordings are the same everywhere.
struct Lcg
{
    // The generator's whole state; tests seed it by brace-initialising, so one seed always gives
    // the same sequence.
    quint32 state;
    quint32 next()
    {
        // The arithmetic is on quint32, so it wraps modulo 2^32 rather than overflowing, and the
        // step is the same on every platform.
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // Keeps the top 24 bits (0 to 16777215) and scales them by 1/2^24 into [0, 1), then maps that
    // to [-1, 1). For example, 8388608 gives 0.5, which becomes 0.0.
    double uniform() { return (next() >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0; }  // [-1, 1)
};

using Iq = QVector<std::pair<double, double>>;

// The seed is fixed, so every call returns the same symbols, and a shorter preamble is a prefix of
// a longer one.
Iq makePreamble(int length)
{
    Lcg random{12345};
    Iq preamble;
    for (int k = 0; k < length; ++k) {
        const quint32 bits = random.next() >> 30;
        preamble.append({(bits & 1) ? 1000.0 : -1000.0, (bits & 2) ? 1000.0 : -1000.0});
    }
    return preamble;
}

Iq weakNoise(int length, double amplitude)
{
    Lcg random{777};
    Iq noise;
    for (int k = 0; k < length; ++k)
        noise.append({amplitude * random.uniform(), amplitude * random.uniform()});
    return noise;
}

// Adds `gain` times the preamble into `signal` from index `start`. A copy may begin before 0 or
// run past the end; only its overlapping part is added.
void addAt(Iq &signal, const Iq &preamble, int start, double gain = 1.0)
{
    for (int k = 0; k < preamble.size(); ++k) {
        // Out-of-range indices are skipped instead of asserted, so test rows can place copies that
        // straddle the recording's edges.
        if (start + k < 0 || start + k >= signal.size())
            continue;
        signal[start + k].first += gain * preamble[k].first;
        signal[start + k].second += gain * preamble[k].second;
    }
}

QByteArray toInt16(const Iq &signal)
{
    QByteArray bytes;
    for (const auto &s : signal) {
        for (double part : {s.first, s.second}) {
            const qint16 v = qint16(std::lround(part));
            // The low byte goes first and the high byte second, which is what makes the layout
            // little-endian regardless of the host.
            bytes.append(char(quint16(v) & 0xff));
            bytes.append(char(quint16(v) >> 8));
        }
    }
    return bytes;
}

// Joins the build-configured demo folder with a file name. The demo test copies from these paths
// and never writes to them.
QString demoPath(const QString &name)
{
    return QStringLiteral(TARVIX_DEMO_DIR) + QLatin1Char('/') + name;
}

// Opens `recording` at 48000 Hz with the block [first, first + size) and makes `preamble` the
// chosen preamble file through the "Preamble..." dialog.
std::unique_ptr<MainWindow> openWithPreamble(const QString &recording, const QString &preamble, qint64 first,
                                             qint64 size)
{
    auto window = std::make_unique<MainWindow>();
    // The block fields are filled before the file is opened, so the opening reads this block start
    // and size.
    window->form().numBlockLineEdit->setText(QString::number(first));
    window->form().sizeBlockLineEdit->setText(QString::number(size));
    window->openSignalFile(recording, 48000);
    // The handler ignores its arguments and always answers `preamble`, so the trigger below
    // selects it without a dialog.
    UserPrompts::setOpenFileHandler([preamble](QWidget *, const QString &, const QString &, const QString &) {
        return preamble;
    });
    window->form().actionPreamble->trigger();
    // Clearing the handler right away keeps later file dialogs in the test from being answered
    // with the same path.
    UserPrompts::setOpenFileHandler(nullptr);
    return window;
}

} // namespace

// Each slot builds its own window. Files go into the shared temporary folder `dir`, which is
// reused between tests under the same names.
class TestPreambleSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Runs after every test, so a prompt handler installed by one test can never answer a box in
    // the next.
    void cleanup() { UserPrompts::resetHandlers(); }
    void choosingThePreambleFile();
    void nothingWithoutABlock();
    void missingPreambleFileWarns();
    void unreadablePreambleNamesItsPath();
    void oversizedPreambleIsRefused_data();
    void oversizedPreambleIsRefused();
    void nothingToMatchIsRefused_data();
    void nothingToMatchIsRefused();
    void shortPreambleFileDoesNothing_data();
    void shortPreambleFileDoesNothing();
    void handMadeBlocks_data();
    void handMadeBlocks();
    void demoRecording_data();
    void demoRecording();

private:
    // Lives as long as the test object, so every test writes into the same folder. Test files are
    // therefore named per test or rewritten before use.
    QTemporaryDir dir;
};

void TestPreambleSearch::init()
{
    // Deletes the application's settings file before each test, so every window starts from
    // default settings and not from what an earlier test stored.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Tarvix.ini"));
}

void TestPreambleSearch::choosingThePreambleFile()
{
    MainWindow window;
    const QString chosen = dir.filePath(QStringLiteral("chosen.pre"));
    // The file only has to exist; an empty answer or a missing name is rejected, as the loop below
    // checks.
    QVERIFY(writeFile(chosen, QByteArray(8, '\1')));

    QStringList asked;
    QString answer;
    // Records every argument of each open-file request. It answers only when the dialog's parent
    // is this window; any other parent gets an empty string, as if cancelled.
    UserPrompts::setOpenFileHandler([&](QWidget *parent, const QString &caption, const QString &folder,
                                        const QString &filter) {
        asked << caption << folder << filter;
        return parent == &window ? answer : QString();
    });
    answer = chosen;
    window.form().actionPreamble->trigger();
    // With nothing chosen yet, the dialog is asked to start in an empty folder.
    QCOMPARE(asked, (QStringList{QStringLiteral("Open File"), QString(), QStringLiteral("Preamble (*)")}));
    QCOMPARE(window.currentPreambleFile(), chosen);

    // Cancelled, or a name that does not exist: the choice stays; the dialog starts at it.
    for (const QString &rejected : {QString(), dir.filePath(QStringLiteral("missing.pre"))}) {
        asked.clear();
        answer = rejected;
        window.form().actionPreamble->trigger();
        // Index 1 is the folder argument. Once a file is chosen, every later dialog starts at it,
        // even after a rejected answer.
        QCOMPARE(asked.value(1), chosen);
        QCOMPARE(window.currentPreambleFile(), chosen);
    }
}

void TestPreambleSearch::nothingWithoutABlock()
{
    MessageBoxLog log;
    MainWindow window;
    // Nothing is open, so there is no block: Test returns without any message box.
    window.form().actionTest->trigger();
    QVERIFY(log.shown->isEmpty());
    QCOMPARE(window.form().actionTest->shortcut(), QKeySequence(Qt::Key_Space));
}

void TestPreambleSearch::missingPreambleFileWarns()
{
    const QString recording = dir.filePath(QStringLiteral("silence.sgn"));
    // 4000 zero bytes make 1000 silent samples at 4 bytes each.
    QVERIFY(writeFile(recording, QByteArray(4000, '\0')));
    MessageBoxLog log;
    MainWindow window;
    window.openSignalFile(recording, 48000);
    window.form().actionTest->trigger();
    QCOMPARE(log.shown->size(), 1);
    QCOMPARE(log.shown->at(0).icon, QMessageBox::Warning);
    QCOMPARE(log.shown->at(0).title, QStringLiteral("Search preamble"));
    QCOMPARE(log.shown->at(0).text, QStringLiteral("Preamble file not exists"));
}

void TestPreambleSearch::unreadablePreambleNamesItsPath()
{
    const QString recording = dir.filePath(QStringLiteral("silence.sgn"));
    QVERIFY(writeFile(recording, QByteArray(4000, '\0')));
    // A folder exists but cannot be read as a file.
    const QString folder = dir.filePath(QStringLiteral("preambles.d"));
    QVERIFY(QDir().mkpath(folder));
    // A folder exists, so it passes the existence check and becomes the current choice. The
    // failure shows only when it is read as a file.
    auto window = openWithPreamble(recording, folder, 0, 1000);
    QCOMPARE(window->currentPreambleFile(), folder);

    MessageBoxLog log;
    // QTest fails the test if this exact debug line is not emitted, so the check confirms the path
    // is named in the log and not in a box.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Error open file preamble ") + folder));
    window->form().actionTest->trigger();
    QVERIFY(log.shown->isEmpty());
}

void TestPreambleSearch::oversizedPreambleIsRefused_data()
{
    // The recording holds 5000 samples; the block is all of it. The preamble file is sparse, of
    // `samples` samples, with `fill` in its first sample when not 0.
    QTest::addColumn<qint64>("samples");
    QTest::addColumn<bool>("wholeRecording");  // Find in Recording, or Space on the block
    QTest::addColumn<QString>("message");      // empty: searched, no warning
    // 625000000 samples at 4 bytes make a 2.5 GB file. It is created sparse by resizing, so it
    // occupies little disk.
    QTest::newRow("a whole recording, 2.5 GB") << qint64(625) * 1000 * 1000 << false
                                               << QStringLiteral("too large: the preamble of 625000000 samples is longer "
                                                                 "than the longest preamble of 67108864 samples");
    QTest::newRow("one sample over the block") << qint64(5001) << false
                                               << QStringLiteral("the preamble of 5001 samples is longer than the block "
                                                                 "of 5000 samples");
    // A preamble exactly as long as the block is accepted and searched, so only a length beyond
    // the block is refused.
    QTest::newRow("as long as the block") << qint64(5000) << false << QString();
    QTest::newRow("one sample over the recording") << qint64(5001) << true
                                                   << QStringLiteral("the preamble of 5001 samples is longer than the "
                                                                     "recording of 5000 samples");
    // Only the start of the message is checked here, because the sizes it is compared with in this
    // case do not appear in the expected text.
    QTest::newRow("a whole recording, found in the recording") << qint64(625) * 1000 * 1000 << true
                                                               << QStringLiteral("too large: the preamble of 625000000 samples");
}

void TestPreambleSearch::oversizedPreambleIsRefused()
{
    QFETCH(qint64, samples);
    QFETCH(bool, wholeRecording);
    QFETCH(QString, message);
    const QString recording = dir.filePath(QStringLiteral("burst.sgn"));
    // 5000 samples of noise with amplitude 10, far weaker than the preamble's ±1000.
    Iq signal = weakNoise(5000, 10);
    QVERIFY(writeFile(recording, toInt16(signal)));
    const QString preamble = dir.filePath(QStringLiteral("huge.pre"));
    {
        QFile file(preamble);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One nonzero sample at the front keeps the file from being refused as all zero, so only
        // its length can trigger the refusal.
        QVERIFY(file.write(toInt16(makePreamble(1))) == 4);  // not all zero
        // Resizing pads the file with zeros up to `samples` * 4 bytes. For example, 5001 samples
        // give 20004 bytes.
        QVERIFY(file.resize(samples * 4));
    }
    auto window = openWithPreamble(recording, preamble, 0, 5000);
    MessageBoxLog log;
    // The spy is connected before the trigger so it cannot miss the finished signal.
    QSignalSpy finished(&window->currentSession(), &Session::recordingSearchFinished);
    if (wholeRecording)
        window->findChild<QAction *>(QStringLiteral("actionFindInRecording"))->trigger();
    else
        window->form().actionTest->trigger();
    if (message.isEmpty()) {
        // The search of the whole recording finishes through a signal, so the test waits up to 30
        // s for it. The block search has already shown its box when the trigger returns.
        QVERIFY(wholeRecording ? finished.wait(30000) : true);
        QCOMPARE(log.shown->size(), 1);
        QCOMPARE(log.shown->at(0).icon, QMessageBox::Information);
        return;
    }
    // Refused at once: no search started, the reason with both sizes.
    QVERIFY(!window->currentSession().recordingSearchRunning());
    QCOMPARE(log.shown->size(), 1);
    QCOMPARE(log.shown->at(0).icon, QMessageBox::Warning);
    QCOMPARE(log.shown->at(0).title, QStringLiteral("Search preamble"));
    QVERIFY2(log.shown->at(0).text.contains(message), qPrintable(log.shown->at(0).text));
    QVERIFY(log.shown->at(0).text.contains(QDir::toNativeSeparators(preamble)));
    // The detector is still in Phase mode. A search that runs switches it to Correlation, as
    // handMadeBlocks checks.
    QCOMPARE(window->form().detectorWidget->currentMode(), DetectorMode::Phase);
}

void TestPreambleSearch::nothingToMatchIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wholeRecording");
    QTest::addColumn<QString>("message");
    // 300 samples of zero bytes.
    QTest::newRow("all zero, block") << QByteArray(4 * 300, '\0') << false << QStringLiteral("the preamble is all zero");
    QTest::newRow("all zero, recording") << QByteArray(4 * 300, '\0') << true << QStringLiteral("the preamble is all zero");
    QByteArray constant;
    for (int k = 0; k < 300; ++k)
        constant += QByteArray("\x10\x00\xf0\xff", 4);
    QTest::newRow("constant, block") << constant << false << QStringLiteral("the preamble is constant");
}

void TestPreambleSearch::nothingToMatchIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, wholeRecording);
    QFETCH(QString, message);
    const QString recording = dir.filePath(QStringLiteral("burst.sgn"));
    Iq signal = weakNoise(5000, 10);
    QVERIFY(writeFile(recording, toInt16(signal)));
    const QString preamble = dir.filePath(QStringLiteral("flat.pre"));
    QVERIFY(writeFile(preamble, bytes));
    auto window = openWithPreamble(recording, preamble, 0, 5000);
    MessageBoxLog log;
    if (wholeRecording)
        window->findChild<QAction *>(QStringLiteral("actionFindInRecording"))->trigger();
    else
        window->form().actionTest->trigger();
    QVERIFY(!window->currentSession().recordingSearchRunning());
    QCOMPARE(log.shown->size(), 1);
    QCOMPARE(log.shown->at(0).icon, QMessageBox::Warning);
    QVERIFY2(log.shown->at(0).text.contains(message), qPrintable(log.shown->at(0).text));
    // Nothing was scored: the detector keeps its mode and shows no markers.
    QCOMPARE(window->form().detectorWidget->currentMode(), DetectorMode::Phase);
    // A refused search leaves no markers, so there is nothing for a later deletion to touch.
    QVERIFY(window->form().detectorWidget->shownMarkers().isEmpty());
}

void TestPreambleSearch::shortPreambleFileDoesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Empty, and below: three bytes, short of one 4-byte sample, so the file holds no complete
    // sample.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("three bytes") << QByteArray("\x10\x20\x30", 3);
}

void TestPreambleSearch::shortPreambleFileDoesNothing()
{
    QFETCH(QByteArray, bytes);
    const QString recording = dir.filePath(QStringLiteral("burst.sgn"));
    Iq signal = weakNoise(5000, 10);
    // A real 200-sample copy sits at 1000, so the silence that follows comes from the short file
    // and not from a recording with nothing to find.
    addAt(signal, makePreamble(200), 1000);
    QVERIFY(writeFile(recording, toInt16(signal)));
    const QString preamble = dir.filePath(QStringLiteral("short.pre"));
    QVERIFY(writeFile(preamble, bytes));

    auto window = openWithPreamble(recording, preamble, 0, 5000);
    MessageBoxLog log;
    window->form().actionTest->trigger();
    // Neither a warning nor a result: a preamble file shorter than one sample is ignored without a
    // box.
    QVERIFY(log.shown->isEmpty());
}

void TestPreambleSearch::handMadeBlocks_data()
{
    QTest::addColumn<int>("length");           // of the recording
    QTest::addColumn<QVector<int>>("starts");  // where copies of the preamble start in the file
    QTest::addColumn<QVector<double>>("gains");
    QTest::addColumn<qint64>("first");         // first sample of the block
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<qint64>>("markers");  // absolute, as the detector shows them

    QTest::newRow("one copy") << 20000 << QVector<int>{7000} << QVector<double>{1.0} << qint64(0)
                              << "Found 1 preamble" << QVector<qint64>{7000};
    // The block starts at 5000, yet the copy is still reported at its absolute position, 7000.
    QTest::newRow("one copy, later block") << 20000 << QVector<int>{7000} << QVector<double>{1.0} << qint64(5000)
                                           << "Found 1 preamble" << QVector<qint64>{7000};
    QTest::newRow("two copies 5000 apart") << 20000 << QVector<int>{4000, 9000} << QVector<double>{1.0, 1.0}
                                           << qint64(0) << "Found 2 preamble" << QVector<qint64>{4000, 9000};
    // The copies start 600 samples apart, inside 1000, so only the stronger one (gain 1.0, at
    // 6600) is kept.
    QTest::newRow("two copies within 1000, the stronger wins")
        << 20000 << QVector<int>{6000, 6600} << QVector<double>{0.7, 1.0} << qint64(0) << "Found 1 preamble"
        << QVector<qint64>{6600};
    QTest::newRow("two copies within 1000, the first stronger")
        << 20000 << QVector<int>{6000, 6600} << QVector<double>{1.0, 0.7} << qint64(0) << "Found 1 preamble"
        << QVector<qint64>{6000};
    // The copy that started before the block peaks past n = K and is reported at position 0.
    QTest::newRow("block starting inside a copy")
        << 20000 << QVector<int>{900, 10000} << QVector<double>{1.0, 1.0} << qint64(1000) << "Found 2 preamble"
        << QVector<qint64>{1000, 10000};
    // No copies at all: the recording is pure zeros with no noise, and the box still reports the
    // outcome.
    QTest::newRow("all zeros") << 20000 << QVector<int>{} << QVector<double>{} << qint64(0)
                               << "Preamble not found" << QVector<qint64>{};
}

void TestPreambleSearch::handMadeBlocks()
{
    QFETCH(int, length);
    QFETCH(QVector<int>, starts);
    QFETCH(QVector<double>, gains);
    QFETCH(qint64, first);
    QFETCH(QString, text);
    QFETCH(QVector<qint64>, markers);

    // 256 samples; every copy in the rows below is this same sequence.
    const Iq preamble = makePreamble(256);
    // A row with no copies gets an all-zero recording; every other row gets noise under its
    // copies.
    Iq signal = starts.isEmpty() ? Iq(length, {0.0, 0.0}) : weakNoise(length, 10);
    for (int k = 0; k < starts.size(); ++k)
        addAt(signal, preamble, starts.at(k), gains.at(k));
    const QString recording = dir.filePath(QStringLiteral("hand.sgn"));
    const QString preambleFile = dir.filePath(QStringLiteral("hand.pre"));
    QVERIFY(writeFile(recording, toInt16(signal)));
    QVERIFY(writeFile(preambleFile, toInt16(preamble)));

    // The block runs from `first` to the end of the recording. For example, first = 5000 in a
    // 20000-sample file gives a size of 15000.
    auto window = openWithPreamble(recording, preambleFile, first, length - first);
    QVERIFY(showForProbe(*window));
    MessageBoxLog log;
    window->form().actionTest->trigger();
    QCOMPARE(log.shown->size(), 1);
    QCOMPARE(log.shown->at(0).icon, QMessageBox::Information);
    QCOMPARE(log.shown->at(0).title, QStringLiteral("Test"));
    QCOMPARE(log.shown->at(0).text, text);
    // The correlation is shown whether or not a preamble was found.
    QCOMPARE(window->form().detectorWidget->currentMode(), DetectorMode::Correlation);
    // The probe takes the detector's markers, and taking them deletes them, as the demo test
    // relies on.
    QCOMPARE(takeDetectorMarkers(*window), markers);
    // Search markers never reach a marker file.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("hand.pos"))));
}

void TestPreambleSearch::demoRecording_data()
{
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QVector<int>>("bursts");  // absolute burst starts inside the block

    using namespace DemoLayout;
    // A 200000-sample block that holds the first two bursts of the demo layout.
    QTest::newRow("first block") << qint64(0) << qint64(200000) << QVector<int>{BurstStarts[0], BurstStarts[1]};
    // The next 200000 samples, holding bursts 2 and 3.
    QTest::newRow("second block") << qint64(200000) << qint64(200000)
                                  << QVector<int>{BurstStarts[2], BurstStarts[3]};
    // The whole demo file, in which every burst start must be found.
    QTest::newRow("whole file") << qint64(0) << qint64(SampleCount)
                                << QVector<int>(std::begin(BurstStarts), std::end(BurstStarts));
}

void TestPreambleSearch::demoRecording()
{
    QFETCH(qint64, first);
    QFETCH(qint64, size);
    QFETCH(QVector<int>, bursts);

    // A copy: the probe deletes the found markers, and deleting touches demo.pos beside the
    // recording, whose lines sit at some of the same bursts.
    QTemporaryDir copy;
    const QString recording = copy.filePath(QStringLiteral("demo.sgn"));
    const QString preamble = copy.filePath(QStringLiteral("preamble.pre"));
    const QString markerFile = copy.filePath(QStringLiteral("demo.pos"));
    QVERIFY(QFile::copy(demoPath(QStringLiteral("demo.sgn")), recording));
    QVERIFY(QFile::copy(demoPath(QStringLiteral("preamble.pre")), preamble));
    QVERIFY(QFile::copy(demoPath(QStringLiteral("demo.pos")), markerFile));
    // The marker file's lines are read before the search, to build the file's expected content
    // afterwards.
    QFile original(markerFile);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QList<QByteArray> markerLines = original.readAll().split('\n');
    original.close();

    auto window = openWithPreamble(recording, preamble, first, size);
    // The block has exactly the requested size, so the expected bursts are exactly those inside
    // it.
    QCOMPARE(window->currentBlock().size(), int(size));
    QVERIFY(showForProbe(*window));
    MessageBoxLog log;
    window->form().actionTest->trigger();
    QCOMPARE(log.shown->size(), 1);
    QCOMPARE(log.shown->at(0).text, QStringLiteral("Found %1 preamble").arg(bursts.size()));
    QVector<qint64> expected;
    // The values are widened to qint64 so they compare directly with the detector's markers.
    for (int burst : bursts)
        expected.append(burst);
    QCOMPARE(takeDetectorMarkers(*window), expected);

    // Deleting search markers deletes the marker file's lines at the same positions, and only those.
    QByteArray kept;
    // A line is kept only if its first space-separated field is not a found position. Empty
    // pieces, such as the one after the final newline, are dropped.
    for (const QByteArray &line : markerLines) {
        if (!line.isEmpty() && !expected.contains(line.split(' ').first().toLongLong()))
            kept += line + '\n';
    }
    QFile after(markerFile);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The comparison is byte for byte: the kept lines must come back in their original order, each
    // ending in a newline.
    QCOMPARE(after.readAll(), kept);
}

// Expands to the test program's entry point, which runs this test class.
TARVIX_WINDOW_TEST_MAIN(TestPreambleSearch)
#include "test_preamble_search.moc"
