// The window while a large block is read on a worker: it keeps handling events, shows the
// progress (over the sonogram and in the status bar), and all views take the new block together when it is in.
#include "busyindicator.h"
#include "mainwindow.h"
#include "testfiles.h"
#include "windowtestmain.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

class TestWindowWorker : public QObject
{
    Q_OBJECT

private slots:
    void largeBlockKeepsTheWindowResponsive()
    {
        const qint64 big = Session::kSynchronousBlockLimit * 3;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.pcm"));
        QByteArray bytes(int(big * 4), Qt::Uninitialized);
        for (qint64 k = 0; k < big; ++k) {
            qToLittleEndian<qint16>(qint16(k % 20000), bytes.data() + 4 * k);
            qToLittleEndian<qint16>(qint16(100), bytes.data() + 4 * k + 2);
        }
        QVERIFY(writeFile(path, bytes));

        MainWindow w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.openSignalFile(path, 48000);
        const qint64 smallSize = w.currentBlock().size();
        QVERIFY(smallSize <= Session::kSynchronousBlockLimit);

        auto *progress = w.findChild<QProgressBar *>(QStringLiteral("blockProgressBar"));
        QVERIFY(progress);
        QVERIFY(!progress->isVisible());

        // Typing the size returns before the block is in: the event loop is free meanwhile.
        QLineEdit *size = w.form().sizeBlockLineEdit;
        size->setText(QString::number(big));
        QTest::keyClick(size, Qt::Key_Return);
        QVERIFY(progress->isVisible());
        QVERIFY(w.currentSession().blockReadRunning());
        // The status bar says so too, once the read has run for the indicator's delay.
        BusyIndicator *busy = w.blockBusyIndicator();
        QCOMPARE(busy->parentWidget(), w.statusBar());
        QVERIFY(busy->hasJob());
        QCOMPARE(busy->text(), QStringLiteral("Reading block"));
        // Until it is in, every view still has the previous block and its frame data.
        QCOMPARE(w.currentBlock().size(), int(smallSize));
        QCOMPARE(w.currentFrameData().size(), int(smallSize));
        QTRY_VERIFY_WITH_TIMEOUT(!w.currentSession().blockReadRunning(), 30000);
        QCOMPARE(w.currentBlock().size(), int(big));
        QCOMPARE(w.currentFrameData().size(), int(big));
        QCOMPARE(size->text(), QString::number(big));
        QCOMPARE(w.currentFirstSample(), qint64(0));
        QCOMPARE(w.currentBlock().at(12345).re, 12345.0f);
        QVERIFY(!progress->isVisible());
        QVERIFY(!busy->hasJob());
        QVERIFY(!busy->isVisible());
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
