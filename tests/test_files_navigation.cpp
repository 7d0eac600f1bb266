// Block navigation: previous and next block, Enter in the start and size fields, the centre
// frequency and the frequency pick, and the keyboard focus going back to the window.

#include "blockexport.h"
#include "blocknavigation.h"
#include "files_fixture.h"
#include "fileinfo.h"
#include "windowtestmain.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <limits>

using namespace filesfixture;

// Checks the block arithmetic of previousBlockStart, nextBlockStart, blockForEnteredStart and
// blockForEnteredSize directly, then runs the same table through the window's buttons and fields
// on a ramp file. Both checks read addNavigationRows, so one table states the rules for both.
// Further tests cover overflow near the top of qint64, focus leaving the fields after Enter, the
// arrow-key shortcuts, and a frequency pick moving the centre.
class TestFilesNavigation : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { UserPrompts::resetHandlers(); }

    void arithmetic_data();
    void arithmetic();
    void arithmeticNearTheTopOf64Bits();
    void controlsInTheWindow_data();
    void controlsInTheWindow();
    void enterGivesTheFocusBackToTheWindow();
    void arrowKeysStepBlocks();
    void frequencyPickRetunesTheCentre();
};

// Which control a row uses: the previous or next button, or Enter in the start or the size field.
enum Action { Prev, Next, EnterStart, EnterSize };
Q_DECLARE_METATYPE(Action)

static void addNavigationRows()
{
    QTest::addColumn<Action>("action");
    // N is the file's sample count at opening, and s and n are the start and size fields before
    // the control; start and size are what the fields hold after it.
    QTest::addColumn<qint64>("N");
    QTest::addColumn<qint64>("s");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("size");
    // The file's samples when the control is used, after it changed while open (-1: unchanged):
    // the limits are those of the file as it is now.
    QTest::addColumn<qint64>("now");

    // Next moves by one block and stops at the last full block: 400 + 200 = 600, while 750 + 200 =
    // 950 is held at 1000 - 200 = 800.
    QTest::newRow("next 400") << Next << qint64(1000) << qint64(400) << qint64(200) << qint64(600) << qint64(200) << qint64(-1);
    QTest::newRow("next 600") << Next << qint64(1000) << qint64(600) << qint64(200) << qint64(800) << qint64(200) << qint64(-1);
    QTest::newRow("next 800") << Next << qint64(1000) << qint64(800) << qint64(200) << qint64(800) << qint64(200) << qint64(-1);
    QTest::newRow("next 750") << Next << qint64(1000) << qint64(750) << qint64(200) << qint64(800) << qint64(200) << qint64(-1);
    // A block larger than the file cannot start before 0, even though 150 - 200 is negative.
    QTest::newRow("next block larger than file") << Next << qint64(150) << qint64(0) << qint64(200) << qint64(0)
                                                 << qint64(200) << qint64(-1);
    // Previous moves back by one block and stops at 0: 150 - 200 is held at 0, and the size does
    // not change.
    QTest::newRow("prev 150") << Prev << qint64(1000) << qint64(150) << qint64(200) << qint64(0) << qint64(200) << qint64(-1);
    QTest::newRow("prev 800") << Prev << qint64(1000) << qint64(800) << qint64(200) << qint64(600) << qint64(200) << qint64(-1);
    QTest::newRow("prev 0") << Prev << qint64(1000) << qint64(0) << qint64(200) << qint64(0) << qint64(200) << qint64(-1);
    // An entered start is held at the file's end, and the size shrinks to what is left: 900 gives
    // 100, and 1200 is held at 1000 with size 0.
    QTest::newRow("start 900") << EnterStart << qint64(1000) << qint64(900) << qint64(200) << qint64(900)
                               << qint64(100) << qint64(-1);
    QTest::newRow("start 1200") << EnterStart << qint64(1000) << qint64(1200) << qint64(200) << qint64(1000)
                                << qint64(0) << qint64(-1);
    QTest::newRow("start 800") << EnterStart << qint64(1000) << qint64(800) << qint64(200) << qint64(800)
                               << qint64(200) << qint64(-1);
    // An entered size below 100 reads as 100 and is then capped at the file length; the start
    // moves back so the block ends in the file, so 300 from 800 gives 700.
    QTest::newRow("size 50") << EnterSize << qint64(1000) << qint64(0) << qint64(50) << qint64(0) << qint64(100) << qint64(-1);
    QTest::newRow("size 5000") << EnterSize << qint64(1000) << qint64(400) << qint64(5000) << qint64(0)
                               << qint64(1000) << qint64(-1);
    QTest::newRow("size 300 from 800") << EnterSize << qint64(1000) << qint64(800) << qint64(300) << qint64(700)
                                       << qint64(300) << qint64(-1);
    QTest::newRow("size in a short file") << EnterSize << qint64(60) << qint64(0) << qint64(200) << qint64(0)
                                          << qint64(60) << qint64(-1);
    QTest::newRow("size 0 reads as 100") << EnterSize << qint64(1000) << qint64(0) << qint64(0) << qint64(0)
                                         << qint64(100) << qint64(-1);
    // The file has 500 samples when the control is used: 400 + 200 is held at 500 - 200 = 300.
    QTest::newRow("next after the file shrank") << Next << qint64(1000) << qint64(400) << qint64(200)
                                                << qint64(300) << qint64(200) << qint64(500);
    QTest::newRow("next after the file shrank below the block") << Next << qint64(1000) << qint64(0) << qint64(200)
                                                                << qint64(0) << qint64(200) << qint64(150);
    QTest::newRow("next after the file grew") << Next << qint64(500) << qint64(300) << qint64(200) << qint64(500)
                                              << qint64(200) << qint64(1000);
    QTest::newRow("start after the file shrank") << EnterStart << qint64(1000) << qint64(500) << qint64(200)
                                                 << qint64(500) << qint64(100) << qint64(600);
    // After shrinking to 400, size 300 stays and start 700 moves back to 400 - 300 = 100.
    QTest::newRow("size after the file shrank") << EnterSize << qint64(1000) << qint64(700) << qint64(300)
                                                << qint64(100) << qint64(300) << qint64(400);
}

void TestFilesNavigation::arithmetic_data() { addNavigationRows(); }

void TestFilesNavigation::arithmetic()
{
    QFETCH(Action, action);
    QFETCH(qint64, N);
    QFETCH(qint64, s);
    QFETCH(qint64, n);
    QFETCH(qint64, start);
    QFETCH(qint64, size);
    QFETCH(qint64, now);
    // A non-negative now replaces N, because only the file as it is when the control is used
    // counts.
    if (now >= 0)
        N = now;

    // Prev and Next only move the start; the size stays n.
    BlockRange r{s, n};
    switch (action) {
    case Prev:
        r.start = previousBlockStart(s, n);
        break;
    case Next:
        r.start = nextBlockStart(s, n, N);
        break;
    case EnterStart:
        r = blockForEnteredStart(s, n, N);
        break;
    case EnterSize:
        r = blockForEnteredSize(s, n, N);
        break;
    }
    QCOMPARE(r.start, start);
    QCOMPARE(r.size, size);
}

void TestFilesNavigation::arithmeticNearTheTopOf64Bits()
{
    const qint64 top = std::numeric_limits<qint64>::max();
    // 2^40 samples, far past 32 bits, yet so small beside the starts used here that start + size
    // would overflow qint64.
    const qint64 N = (qint64(1) << 40);
    // A start typed far beyond any file: no overflow, the last block of the file.
    QCOMPARE(nextBlockStart(top - 5, 999999999, N), N - 999999999);
    // The largest possible start is held at the file's end, with nothing left to read.
    const BlockRange r = blockForEnteredStart(top, 200, N);
    QCOMPARE(r.start, N);
    QCOMPARE(r.size, qint64(0));
    QCOMPARE(blockForEnteredSize(top, 200, N).start, N - 200);
    // 2^31 - 100 + 200 = 2^31 + 100: the result must not wrap at 32 bits.
    QCOMPARE(nextBlockStart((qint64(1) << 31) - 100, 200, N), (qint64(1) << 31) + 100);
}

void TestFilesNavigation::controlsInTheWindow_data() { addNavigationRows(); }

void TestFilesNavigation::controlsInTheWindow()
{
    QFETCH(Action, action);
    QFETCH(qint64, N);
    QFETCH(qint64, s);
    QFETCH(qint64, n);
    QFETCH(qint64, start);
    QFETCH(qint64, size);

    QFETCH(qint64, now);

    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(int(N)));
    auto w = makeWindow();
    // Each row writes its own file in a fresh folder; the rate of 8000 skips the format question.
    w->openSignalFile(path, 8000);
    // Rewritten after opening and before the control is used, so the control must take the new
    // length from the file.
    if (now >= 0) {
        // Rewritten in place, as a recorder that starts again or a user's truncate would.
        writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(int(now)));
        N = now;
    }
    setBlockFields(*w, s, n);

    switch (action) {
    case Prev:
        QTest::mouseClick(w->form().prevBlockToolButton, Qt::LeftButton);
        break;
    case Next:
        QTest::mouseClick(w->form().nextBlockToolButton, Qt::LeftButton);
        break;
    case EnterStart:
        pressEnter(w->form().numBlockLineEdit);
        break;
    case EnterSize:
        pressEnter(w->form().sizeBlockLineEdit);
        break;
    }

    // The fields show the corrected values, and the block read agrees with them.
    QCOMPARE(w->form().numBlockLineEdit->text(), QString::number(start));
    QCOMPARE(w->form().sizeBlockLineEdit->text(), QString::number(size));
    QCOMPARE(w->currentFirstSample(), start);
    const SampleBlock &block = w->currentBlock();
    QCOMPARE(qint64(block.size()), size);
    // The ramp file tells where each sample came from; past the end the block holds 0.
    for (int i = 0; i < block.size(); ++i) {
        const qint64 k = start + i;
        QCOMPARE(block[i].re, k < N ? float(k) : 0.0f);
    }
    // The read-outs follow the file as it is now.
    QCOMPARE(w->form().label_tsv->text(), recordingDurationText(N, 8000));
}

void TestFilesNavigation::enterGivesTheFocusBackToTheWindow()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(1000));
    // Focus only moves within an active window, hence makeActiveWindow and the check.
    auto w = makeActiveWindow();
    QVERIFY(w->isActiveWindow());
    w->openSignalFile(path, 8000);

    for (QLineEdit *field : {w->form().numBlockLineEdit, w->form().sizeBlockLineEdit}) {
        field->setFocus();
        QVERIFY(field->hasFocus());
        pressEnter(field);
        // Enter hands the focus to the window itself, so shortcuts such as the arrow keys reach it
        // again.
        QVERIFY(!field->hasFocus());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.get()));
    }
}

void TestFilesNavigation::arrowKeysStepBlocks()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(1000));
    auto w = makeActiveWindow();
    QVERIFY(w->isActiveWindow());
    // Set before opening, so the first block read is samples 0 to 199 and each arrow moves by 200.
    setBlockFields(*w, 0, 200);
    w->openSignalFile(path, 8000);

    // A shortcut animates the button's click, which lands a moment later.
    QTest::keyClick(w.get(), Qt::Key_Right);
    // QTRY_COMPARE polls until the delayed click has moved the block.
    QTRY_COMPARE(w->currentFirstSample(), qint64(200));
    QTest::keyClick(w.get(), Qt::Key_Right);
    QTRY_COMPARE(w->currentFirstSample(), qint64(400));
    QTest::keyClick(w.get(), Qt::Key_Right);
    QTRY_COMPARE(w->currentFirstSample(), qint64(600));
    QTest::keyClick(w.get(), Qt::Key_Left);
    QTRY_COMPARE(w->currentFirstSample(), qint64(400));
    QCOMPARE(w->form().numBlockLineEdit->text(), QStringLiteral("400"));
}

void TestFilesNavigation::frequencyPickRetunesTheCentre()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(1000));
    auto w = makeWindow();
    w->openSignalFile(path, 48000);
    QString proposed;
    // Records the file name proposed for saving and returns empty, as a cancelled dialog does, so
    // nothing is written.
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &file, const QString &) {
        proposed = file;
        return QString();
    });

    w->form().spinBoxCFreq->setValue(10000.0);
    // A pick at 1500 on the sonogram is added to the centre: 10000 + 1500 = 11500.
    emit w->form().sonogramWidget->sigPosXChanged(1500);

    QCOMPARE(w->form().spinBoxCFreq->value(), 11500.0);
    // The centre the block was read with shows in the name proposed for saving it.
    w->form().actionSave->trigger();
    QVERIFY2(proposed.contains(QStringLiteral("(IQ_Fc11500_Fd48000_Sb0)")), qPrintable(proposed));

    // The pick adds to the centre shown now, not the first one: 11500 - 20000 = -8500, and the
    // negative centre is kept.
    emit w->form().sonogramWidget->sigPosXChanged(-20000);
    QCOMPARE(w->form().spinBoxCFreq->value(), -8500.0);
    w->form().actionSave->trigger();
    QVERIFY2(proposed.contains(QStringLiteral("(IQ_Fc-8500_Fd48000_Sb0)")), qPrintable(proposed));
}

TARVIX_WINDOW_TEST_MAIN(TestFilesNavigation)
#include "test_files_navigation.moc"
