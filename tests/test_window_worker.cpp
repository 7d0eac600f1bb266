// The window while a large block is read on a worker: it keeps handling events, shows the
// progress once, in the status bar with a Cancel that stops the read, and all views take the new
// block together when it is in.
#include "busyindicator.h"
#include "ddetector.h"
#include "dphaseplan.h"
#include "dsono.h"
#include "dspectr.h"
#include "mainwindow.h"
#include "testfiles.h"
#include "windowtestmain.h"

#include <QElapsedTimer>
#include <QThread>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

// A wandering, fading carrier with a little noise, so that every detector mode and the plane have
// something to show, 16-bit.
QByteArray wanderingCarrier(qint64 n)
{
    QByteArray bytes(int(n * 4), Qt::Uninitialized);
    quint32 seed = 777;
    double phase = 0.0;
    for (qint64 k = 0; k < n; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const double level = 6000.0 + 4000.0 * std::sin(2.0 * M_PI * double(k) / 70000.0);
        phase += 0.3 * std::sin(2.0 * M_PI * double(k) / 400000.0);
        const int noise = int(seed >> 25) - 64;
        qToLittleEndian<qint16>(qint16(level * std::cos(phase) + noise), bytes.data() + 4 * k);
        qToLittleEndian<qint16>(qint16(level * std::sin(phase) - noise), bytes.data() + 4 * k + 2);
    }
    return bytes;
}

// A shown 1000 × 700 window with the 16-bit recording `bytes` open at 48000 Hz, the file kept
// in a folder of its own for as long as the window.
struct RecordingWindow
{
    QTemporaryDir dir;
    MainWindow window;

    bool open(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("recording.pcm"));
        if (!writeFile(path, bytes))
            return false;
        window.resize(1000, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.openSignalFile(path, 48000);
        return true;
    }
};

QByteArray bytesOf(const SampleBlock &block)
{
    return QByteArray(reinterpret_cast<const char *>(block.constData()), int(block.size() * sizeof(Complex32f)));
}

QImage shown(QWidget *view)
{
    return view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pow on the sonogram's menu: it changes the frame data but not the spectrum's window size.
void choosePow(DSono *sono, const QString &factor)
{
    for (QAction *menu : sono->menu()->actions()) {
        if (!menu->menu() || menu->text() != QStringLiteral("Pow"))
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == factor)
                action->trigger();
        }
    }
    QCOMPARE(sono->frameSettings().powFactor, factor.toInt());
}

void chooseMode(DSpectr *spectrum, SpectrumMode mode)
{
    for (QAction *action : spectrum->modeMenu->actions()) {
        if (action->data().toInt() == int(mode))
            action->trigger();
    }
    QCOMPARE(spectrum->currentMode(), mode);
}

void chooseMode(DDetector *detector, DetectorMode mode)
{
    for (QAction *action : detector->modeMenu->actions()) {
        if (action->data().toInt() == int(mode))
            action->trigger();
    }
    QCOMPARE(detector->currentMode(), mode);
}

}  // namespace

class TestWindowWorker : public QObject
{
    Q_OBJECT

private slots:
    void largeBlockKeepsTheWindowResponsive()
    {
        const qint64 big = Session::kSynchronousBlockLimit * 3;
        QByteArray bytes(int(big * 4), Qt::Uninitialized);
        for (qint64 k = 0; k < big; ++k) {
            qToLittleEndian<qint16>(qint16(k % 20000), bytes.data() + 4 * k);
            qToLittleEndian<qint16>(qint16(100), bytes.data() + 4 * k + 2);
        }
        RecordingWindow opened;
        QVERIFY(opened.open(bytes));
        MainWindow &w = opened.window;
        const qint64 smallSize = w.currentBlock().size();
        QVERIFY(smallSize <= Session::kSynchronousBlockLimit);

        BusyIndicator *busy = w.blockBusyIndicator();
        QVERIFY(!busy->hasJob());

        // Typing the size returns before the block is in: the event loop is free meanwhile.
        QLineEdit *size = w.form().sizeBlockLineEdit;
        size->setText(QString::number(big));
        QTest::keyClick(size, Qt::Key_Return);
        QVERIFY(w.currentSession().blockReadRunning());
        // The status bar says so, with a Cancel, once the read has run for the indicator's delay;
        // no other progress display shows anywhere.
        QCOMPARE(busy->parentWidget(), w.statusBar());
        QVERIFY(busy->hasJob());
        QCOMPARE(busy->text(), QStringLiteral("Reading block"));
        auto *cancel = busy->findChild<QToolButton *>();
        QVERIFY(cancel && !cancel->isHidden());
        QVERIFY(!w.findChild<QProgressBar *>(QStringLiteral("blockProgressBar")));
        for (QProgressBar *bar : w.findChildren<QProgressBar *>())
            QVERIFY(bar->isHidden() || w.statusBar()->isAncestorOf(bar));
        // Until it is in, every view still has the previous block and its frame data.
        QCOMPARE(w.currentBlock().size(), int(smallSize));
        QCOMPARE(w.currentFrameData().size(), int(smallSize));
        QTRY_VERIFY_WITH_TIMEOUT(!w.currentSession().blockReadRunning(), 30000);
        QCOMPARE(w.currentBlock().size(), int(big));
        QCOMPARE(w.currentFrameData().size(), int(big));
        QCOMPARE(size->text(), QString::number(big));
        QCOMPARE(w.currentFirstSample(), qint64(0));
        QCOMPARE(w.currentBlock().at(12345).re, 12345.0f);
        QVERIFY(!busy->hasJob());
        QVERIFY(!busy->isVisible());
    }

    // The status bar's Cancel stops a large read at once: every view keeps the previous block,
    // the position fields go back to it, the status bar says why nothing changed, nothing of
    // the read comes in later, and the next read goes through.
    void cancelStopsALargeBlockRead()
    {
        const qint64 big = Session::kSynchronousBlockLimit * 3;
        RecordingWindow opened;
        QVERIFY(opened.open(wanderingCarrier(big + 10000)));
        MainWindow &w = opened.window;
        Session &session = w.currentSession();
        w.readBlock(2000, 4096);
        const QByteArray before = bytesOf(w.currentBlock());
        const QImage sonogram = shown(w.form().sonogramWidget);
        const QImage trace = shown(w.form().detectorWidget);

        QSignalSpy changed(&session, &Session::blockChanged);
        QSignalSpy idle(&session, &Session::blockReadIdle);
        QLineEdit *start = w.form().numBlockLineEdit;
        QLineEdit *size = w.form().sizeBlockLineEdit;
        size->setText(QString::number(big));
        start->setText(QStringLiteral("7000"));
        QTest::keyClick(start, Qt::Key_Return);
        QVERIFY(session.blockReadRunning());
        BusyIndicator *busy = w.blockBusyIndicator();
        QVERIFY(busy->hasJob());
        busy->findChild<QToolButton *>()->click();

        QVERIFY(!session.blockReadRunning());
        QVERIFY(!busy->hasJob());
        QVERIFY(!busy->isVisible());
        QCOMPARE(start->text(), QStringLiteral("2000"));
        QCOMPARE(size->text(), QStringLiteral("4096"));
        QCOMPARE(w.feedbackText(), QStringLiteral("Block read cancelled"));
        // The worker winds down and says so; what it read is dropped.
        QTRY_VERIFY_WITH_TIMEOUT(idle.count() >= 2, 30000);
        QTest::qWait(50);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(w.currentFirstSample(), qint64(2000));
        QVERIFY(bytesOf(w.currentBlock()) == before);
        QCOMPARE(w.currentFrameData().size(), 4096);
        QVERIFY(shown(w.form().sonogramWidget) == sonogram);
        QVERIFY(shown(w.form().detectorWidget) == trace);

        // The next navigation reads as if nothing had happened: the next block of the shown size,
        // then the large block asked for again.
        w.form().nextBlockToolButton->click();
        QCOMPARE(w.currentFirstSample(), qint64(2000 + 4096));
        QCOMPARE(start->text(), QString::number(2000 + 4096));
        size->setText(QString::number(big));
        QTest::keyClick(size, Qt::Key_Return);
        QVERIFY(busy->hasJob());
        QTRY_VERIFY_WITH_TIMEOUT(!session.blockReadRunning(), 30000);
        QCOMPARE(w.currentBlock().size(), int(big));
        QCOMPARE(w.currentFirstSample(), qint64(2000 + 4096));
        QVERIFY(!busy->hasJob());
    }

    // The detector (in each of the block's modes), the phase plane, the sonogram (with and
    // without auto contrast, measuring and locked) and the spectrum (in each mode) show a block read on the worker exactly as the
    // same block read on the GUI thread, though the worker computed what they show.
    void workerPicturesAreTheSynchronousOnes()
    {
        const qint64 big = Session::kSynchronousBlockLimit + 54321;
        RecordingWindow opened;
        QVERIFY(opened.open(wanderingCarrier(big + 20000)));
        MainWindow &w = opened.window;
        DDetector *detector = w.form().detectorWidget;
        DPhasePlan *plane = w.form().phasePlanWidget;
        DSono *sono = w.form().sonogramWidget;
        DSpectr *spectrum = w.form().spectrWidget;
        QVERIFY(!detector->pictureSize().isEmpty() && !plane->pictureSize().isEmpty());

        struct Case
        {
            DetectorMode mode;
            bool autoContrast;
            bool locked;
            SpectrumMode spectrumMode;
        };
        const Case cases[] = {{DetectorMode::Amplitude, false, false, SpectrumMode::Mean},
                              {DetectorMode::Frequency, true, false, SpectrumMode::Peak},
                              {DetectorMode::Phase, false, true, SpectrumMode::Current},
                              {DetectorMode::Phase, true, true, SpectrumMode::Mean}};
        for (const Case &c : cases) {
            const QString name = QStringLiteral("mode %1, auto contrast %2, locked %3, spectrum %4")
                                     .arg(int(c.mode)).arg(c.autoContrast).arg(c.locked).arg(int(c.spectrumMode));
            chooseMode(detector, c.mode);
            sono->setAutoContrast(c.autoContrast);
            sono->slotLockBrightness(c.locked);
            chooseMode(spectrum, c.spectrumMode);
            QCOMPARE(w.currentSession().readBlock(3000, big).status, BlockReadResult::Read);
            const QImage trace = shown(detector);
            const QImage iq = shown(plane);
            const QImage levels = shown(sono);
            const QImage curve = shown(spectrum);
            w.readBlock(0, 1000);  // another picture in between
            QVERIFY(shown(detector) != trace);
            w.readBlock(3000, big);
            QVERIFY(w.currentSession().blockReadRunning());
            QTRY_VERIFY_WITH_TIMEOUT(!w.currentSession().blockReadRunning(), 30000);
            QCOMPARE(w.currentBlock().size(), int(big));
            QVERIFY2(shown(detector) == trace, qPrintable(name));
            QVERIFY2(shown(plane) == iq, qPrintable(name));
            QVERIFY2(shown(sono) == levels, qPrintable(name));
            QVERIFY2(shown(spectrum) == curve, qPrintable(name));
        }
    }

    // Frame settings changed while the worker runs: the frame data is made again when the block
    // comes in, and nothing the worker made of its own frame data is shown.
    void frameSettingsChangedDuringTheRead()
    {
        const qint64 big = Session::kSynchronousBlockLimit + 999;
        RecordingWindow opened;
        QVERIFY(opened.open(wanderingCarrier(big + 5000)));
        MainWindow &w = opened.window;
        DSono *sono = w.form().sonogramWidget;
        DSpectr *spectrum = w.form().spectrWidget;
        chooseMode(spectrum, SpectrumMode::Peak);

        choosePow(sono, QStringLiteral("2"));
        QCOMPARE(w.currentSession().readBlock(2000, big).status, BlockReadResult::Read);
        const QImage levels = shown(sono);
        const QImage curve = shown(spectrum);
        choosePow(sono, QStringLiteral("1"));
        w.readBlock(0, 1000);

        w.readBlock(2000, big);
        choosePow(sono, QStringLiteral("2"));  // before the worker's block can come in
        QTRY_VERIFY_WITH_TIMEOUT(!w.currentSession().blockReadRunning(), 30000);
        QCOMPARE(w.currentFirstSample(), qint64(2000));
        QCOMPARE(w.currentSession().frameSettings().powFactor, 2);
        QVERIFY(shown(sono) == levels);
        QVERIFY(shown(spectrum) == curve);
    }

    // A newer request made while the worker reads or computes wins: every view shows its block,
    // and none shows anything of the superseded one.
    void newerRequestWinsOverTheWorkersComputations()
    {
        const qint64 big = Session::kSynchronousBlockLimit + 4321;
        RecordingWindow opened;
        QVERIFY(opened.open(wanderingCarrier(2 * big)));
        MainWindow &w = opened.window;
        DDetector *detector = w.form().detectorWidget;
        DPhasePlan *plane = w.form().phasePlanWidget;
        chooseMode(detector, DetectorMode::Frequency);
        const QList<QWidget *> views{w.form().sonogramWidget, w.form().spectrWidget, detector, plane};

        QCOMPARE(w.currentSession().readBlock(big / 2, big).status, BlockReadResult::Read);
        QVector<QImage> expected;
        for (QWidget *view : views)
            expected.append(shown(view));
        w.readBlock(0, 1000);

        QSignalSpy changed(&w.currentSession(), &Session::blockChanged);
        w.readBlock(0, big);
        // Later, as a held key would: the first is still read or computed, or done and not yet
        // taken in, since no event is handled meanwhile.
        QThread::msleep(20);
        w.readBlock(big / 2, big);
        // While the superseded job winds down the newer request only waits, and no read counts as
        // running: the block's arrival is what to wait for (slow under the sanitizers).
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.currentSession().blockReadRunning(), 30000);
        QTest::qWait(100);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(w.currentFirstSample(), big / 2);
        for (int k = 0; k < views.size(); ++k)
            QVERIFY2(shown(views.at(k)) == expected.at(k), qPrintable(views.at(k)->objectName()));
    }

    // A job says nothing for its first 200 ms (most are over by then), then shows its name and
    // progress in the status bar until it ends; a job of its own beside the others.
    void busyIndicatorShowsAfterItsDelay()
    {
        MainWindow w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        BusyIndicator *busy = w.searchBusyIndicator();
        QVERIFY(busy != w.blockBusyIndicator() && busy != w.busyIndicator());
        QElapsedTimer clock;
        clock.start();
        busy->begin(QStringLiteral("Find in Recording"), true);
        QVERIFY(!busy->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(busy->isVisible(), 5000);
        QVERIFY(clock.elapsed() >= BusyIndicator::kDelayMs);
        QVERIFY(busy->isShowingJob());
        QSignalSpy cancel(busy, &BusyIndicator::cancelRequested);
        auto *button = busy->findChild<QToolButton *>();
        QVERIFY(button && button->isVisible());
        button->click();
        QCOMPARE(cancel.count(), 1);
        busy->end();
        QVERIFY(!busy->isVisible());
        // Ended within the delay: never shown.
        busy->begin(QStringLiteral("Find in Recording"), true);
        busy->end();
        QTest::qWait(BusyIndicator::kDelayMs + 100);
        QVERIFY(!busy->isVisible());
    }
};

TARVIX_WINDOW_TEST_MAIN(TestWindowWorker)
#include "test_window_worker.moc"
