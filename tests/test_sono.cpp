// The sonogram widget driven as a user drives it: pointer events with modifiers, the context
// menu's actions, the Up and Down keys; its signals and its rendered pictures.
#include "dsono.h"
#include "dspectr.h"
#include "mouseevents.h"

#include <QActionGroup>
#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

// The sample rate passed to every setBlock. Frequencies expected below are fractions of it, for
// example −24000 = −Fs/2 at column 0, or 93.75 Hz per bin over 512 bins.
constexpr int kRate = 48000;

// A complex tone at +Fs/4: in every frame of 512 bins its line is entry 384.
SampleBlock quarterRateTone(int samples, float amplitude)
{
    // One quarter turn per sample, period 4, so the tone sits at +Fs/4 = 12000 Hz.
    static const float re[4] = {1, 0, -1, 0};
    static const float im[4] = {0, 1, 0, -1};
    SampleBlock block(samples);
    for (int n = 0; n < samples; ++n)
        block[n] = {amplitude * re[n % 4], amplitude * im[n % 4]};
    return block;
}

// Searches only the top level of the context menu and returns nullptr for an unknown title.
// menuAction uses the result without a check.
QMenu *submenu(DSono &sono, const QString &title)
{
    for (QAction *action : sono.menu()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// An empty menuTitle searches the top-level checkable actions (Log, Gamma, Auto contrast). Any
// other title searches that submenu. Returns nullptr when no text matches.
QAction *menuAction(DSono &sono, const QString &menuTitle, const QString &text)
{
    const QList<QAction *> actions = menuTitle.isEmpty() ? sono.menu()->actions() : submenu(sono, menuTitle)->actions();
    for (QAction *action : actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

// Every signal of the sonogram as one line of text, in the order it arrived.
QStringList *recordSignals(DSono &sono)
{
    // The log is owned through the destroyed connection. It is freed when cleanup resets the
    // widget, so tests use it and never delete it.
    auto *log = new QStringList;
    QObject::connect(&sono, &QObject::destroyed, [log] { delete log; });
    QObject::connect(&sono, &DSono::sigPosY_changed, [log](qint64 v) { log->append(QString("posY %1").arg(v)); });
    QObject::connect(&sono, &DSono::sigPosXChanged, [log](int v) { log->append(QString("posX %1").arg(v)); });
    QObject::connect(&sono, &DSono::sigFFT_ws_changed, [log](int v) { log->append(QString("ws %1").arg(v)); });
    QObject::connect(&sono, &DSono::sigFFT_win_changed, [log](int v) { log->append(QString("win %1").arg(v)); });
    QObject::connect(&sono, &DSono::sigFFT_log_changed, [log](int v) { log->append(QString("log %1").arg(v)); });
    QObject::connect(&sono, &DSono::sigFFT_pow_changed, [log](int v) { log->append(QString("pow %1").arg(v)); });
    QObject::connect(&sono, &DSono::sigAltPosChanged,
                     [log](int y, int x) { log->append(QString("altPos %1 %2").arg(y).arg(x)); });
    QObject::connect(&sono, &DSono::sigAltDPosChanged,
                     [log](int dy, int dx) { log->append(QString("altDPos %1 %2").arg(dy).arg(dx)); });
    QObject::connect(&sono, &DSono::sigSpectrChanged, [log] { log->append("spectr"); });
    return log;
}

QColor pixelAt(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

}  // namespace

// Every test starts from a fresh, shown DSono made by init. Pointer events come from the
// mouseevents helpers, and results are read from signals and from the plot and strip pictures.
class TestSono : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contextMenuStructure();
    void pointerIgnoredBeforeFirstBlock();
    void rightClickRunsMenu();
    void ctrlClickRetunes_data();
    void ctrlClickRetunes();
    void altMeasurementWithPow();
    void altWinsOverCtrl();
    void altPressWithoutMoveMeasuresFromThePress();
    void clickAndDragChooseFrames();
    void moveUpAndDown();
    void upAndDownKeys();
    void menuSlotsSignalOrder_data();
    void menuSlotsSignalOrder();
    void currentChoiceRecomputesNothing();
    void emptyBlockComputesNothing();
    void toneColumn_data();
    void toneColumn();
    void gammaAndColours();
    void brightnessWaitsForNextComputation();
    void firstBlockMeasuredUnderLock();
    void stripBoxAndDrag();
    void stripWithoutFrames();
    void resizeKeepsState();
    void paintedLines();
    void readoutsAgreeWithSpectrum();

private:
    // Stores the samples in the member block and points the sonogram at it.
    void giveBlock(const SampleBlock &samples);

    // block and frameData are handed to setBlock as pointers, so they are members that outlive
    // each call and are cleared only after the widget is gone.
    std::unique_ptr<DSono> sono;
    SampleBlock block;
    QVector<float> frameData;
};

void TestSono::init()
{
    sono = std::make_unique<DSono>();
    sono->setMouseTracking(true);
    // The remaining 20 columns are the strip on the right; resizeKeepsState shows 700 becoming 680
    // plus 20.
    sono->resize(532, 300);  // a plot of 512 columns: one per bin at the default W
    // Shown, so that resizes reach the widget at once as they do in the main window.
    sono->show();
    QVERIFY(QTest::qWaitForWindowExposed(sono.get()));
}

void TestSono::cleanup()
{
    // The widget goes first: destroying it also deletes any recordSignals log, and it stops it
    // from using block and frameData while they are cleared.
    sono.reset();
    block.clear();
    frameData.clear();
}

void TestSono::giveBlock(const SampleBlock &samples)
{
    block = samples;
    // frameData is written by the sonogram; emptyBlockComputesNothing shows that its size becomes
    // the sample count.
    sono->setBlock(&block, &frameData, kRate);
}

void TestSono::contextMenuStructure()
{
    QMenu *menu = sono->menu();
    QCOMPARE(menu->title(), QString("Sonogramma"));
    QStringList titles;
    for (QAction *action : menu->actions())
        titles << action->text();
    QCOMPARE(titles, (QStringList{"FFT", "Win", "Pow", "Log", "Gamma", "Auto contrast"}));

    const QList<QPair<QString, QStringList>> choices{
        {"FFT", {"128", "256", "512", "1024", "2048"}},
        {"Win", {"None", "Hamming", "Hann", "Barlett", "Blackman"}},
        {"Pow", {"1", "2", "4", "8"}}};
    // The data values are the FFT size, the window index and the Pow factor; Hann's index 2
    // reappears as "win 2" in menuSlotsSignalOrder.
    const QList<QList<int>> data{{128, 256, 512, 1024, 2048}, {0, 1, 2, 3, 4}, {1, 2, 4, 8}};
    const QStringList checkedFirst{"512", "None", "1"};
    for (int m = 0; m < choices.size(); ++m) {
        QMenu *sub = submenu(*sono, choices[m].first);
        QVERIFY(sub);
        QStringList texts;
        QList<int> values;
        QStringList checked;
        for (QAction *action : sub->actions()) {
            texts << action->text();
            values << action->data().toInt();
            QVERIFY(action->isCheckable());
            QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
            if (action->isChecked())
                checked << action->text();
        }
        QCOMPARE(texts, choices[m].second);
        QCOMPARE(values, data[m]);
        QCOMPARE(checked, QStringList{checkedFirst[m]});
    }
    for (const char *text : {"Log", "Gamma", "Auto contrast"}) {
        QAction *action = menuAction(*sono, "", text);
        QVERIFY(action->isCheckable());
        QVERIFY(!action->isChecked());
    }

    // Exclusive: choosing 2048 unchecks 512.
    menuAction(*sono, "FFT", "2048")->trigger();
    QVERIFY(!menuAction(*sono, "FFT", "512")->isChecked());
    QVERIFY(menuAction(*sono, "FFT", "2048")->isChecked());
}

void TestSono::pointerIgnoredBeforeFirstBlock()
{
    QStringList *log = recordSignals(*sono);
    bool menuShown = false;
    // The zero timer runs only when an event loop turns: inside a popup's exec, or at
    // processEvents below. It closes any menu so that a wrong popup cannot hang the test.
    QTimer::singleShot(0, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    move(sono.get(), {100, 10}, Qt::NoButton, Qt::AltModifier);
    press(sono.get(), {100, 10}, Qt::ControlModifier);
    press(sono.get(), {100, 10}, Qt::NoModifier, Qt::RightButton);
    sono->slotMoveDown();
    sono->slotMoveUp();
    QCoreApplication::processEvents();
    QVERIFY(!menuShown);
    QCOMPARE(*log, QStringList());
}

void TestSono::rightClickRunsMenu()
{
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    QSignalSpy spy(sono.get(), &DSono::sigFFT_ws_changed);
    QMenu *shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (shown) {
            menuAction(*sono, "FFT", "1024")->trigger();
            shown->close();
        }
    });
    press(sono.get(), {100, 100}, Qt::NoModifier, Qt::RightButton);
    // The chosen action has run by the time the press handler returns.
    QCOMPARE(shown, sono->menu());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toInt(), 1024);
}

void TestSono::ctrlClickRetunes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("pow");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("frequency");
    QTest::newRow("W/2 is 0 Hz") << 532 << 0 << "1" << 256 << 0;
    QTest::newRow("column 0 is -Fs/2") << 532 << 0 << "1" << 0 << -24000;
    QTest::newRow("column 0 with Pow 2") << 532 << 0 << "2" << 0 << -12000;
    QTest::newRow("column 384 with Pow 8") << 532 << 0 << "8" << 384 << 1500;
    // Column 900 lies past bin 511; the frequency is limited to +Fs/2.
    QTest::newRow("zoom off, beyond the bins reads +Fs/2") << 1020 << 0 << "1" << 900 << 24000;
    QTest::newRow("zoom on, middle of 1000 columns") << 1020 << 1 << "1" << 500 << 0;
    // 48 Hz per column: 48·333 − 24000 = −8016, over 4 = −2004
    QTest::newRow("zoom on, Pow 4") << 1020 << 1 << "4" << 333 << -2004;
}

void TestSono::ctrlClickRetunes()
{
    QFETCH(int, width);
    QFETCH(int, zoom);
    QFETCH(QString, pow);
    QFETCH(int, column);
    QFETCH(int, frequency);
    sono->resize(width, 300);
    sono->zoomChange(zoom);
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    menuAction(*sono, "Pow", pow)->trigger();

    QSignalSpy retune(sono.get(), &DSono::sigPosXChanged);
    QSignalSpy frame(sono.get(), &DSono::sigPosY_changed);
    move(sono.get(), {column, 20});
    press(sono.get(), {column, 20}, Qt::ControlModifier);
    release(sono.get(), {column, 20});
    QCOMPARE(retune.count(), 1);
    QCOMPARE(retune.first().first().toInt(), frequency);
    QCOMPARE(frame.count(), 0);
}

void TestSono::altMeasurementWithPow()
{
    giveBlock(quarterRateTone(512 * 40, 1.0f));
    menuAction(*sono, "Pow", "2")->trigger();
    QStringList *log = recordSignals(*sono);

    move(sono.get(), {384, 10}, Qt::NoButton, Qt::AltModifier);
    press(sono.get(), {384, 10}, Qt::AltModifier);
    QCOMPARE(*log, QStringList{"altPos 5120 6000"});
    log->clear();

    // 256 columns of 93.75 Hz: 24000 Hz apart, not divided by Pow; 20 rows of 512 samples.
    move(sono.get(), {128, 30}, Qt::LeftButton, Qt::AltModifier);
    // Row 30 · 512 = 15360 samples; column 128 gives −12000 Hz, halved to −6000.
    QCOMPARE(*log, (QStringList{"altPos 15360 -6000", "altDPos 10240 24000"}));
    log->clear();

    // Rows above the plot are limited to row 0 for the position, not for the distance.
    move(sono.get(), {128, -5}, Qt::LeftButton, Qt::AltModifier);
    // From row 10 to row −5 is 15 rows, 15 · 512 = 7680, even though the position is held at row
    // 0.
    QCOMPARE(*log, (QStringList{"altPos 0 -6000", "altDPos 7680 24000"}));
    log->clear();

    release(sono.get(), {128, -5});
    // After the release, Alt moves with no button emit no measurement.
    move(sono.get(), {200, 30}, Qt::NoButton, Qt::AltModifier);
    QCOMPARE(*log, QStringList());
}

void TestSono::altWinsOverCtrl()
{
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    QStringList *log = recordSignals(*sono);
    move(sono.get(), {256, 3}, Qt::NoButton, Qt::AltModifier);
    press(sono.get(), {256, 3}, Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(*log, QStringList{"altPos 1536 0"});

    // Alt counts as the press holds it: after a move with Alt, a press without it is a plain click.
    release(sono.get(), {256, 3});
    log->clear();
    move(sono.get(), {256, 4}, Qt::NoButton, Qt::AltModifier);
    press(sono.get(), {256, 4});
    // A plain click at row 4 chooses frame 4: 4 · 512 = 2048.
    QCOMPARE(*log, QStringList{"posY 2048"});
}

void TestSono::altPressWithoutMoveMeasuresFromThePress()
{
    giveBlock(quarterRateTone(512 * 40, 1.0f));
    QStringList *log = recordSignals(*sono);
    // The last move held no Alt; the press does.
    move(sono.get(), {10, 2});
    press(sono.get(), {384, 10}, Qt::AltModifier);
    // Pow is 1 here, so column 384 reads the full 12000 Hz.
    QCOMPARE(*log, QStringList{"altPos 5120 12000"});
    log->clear();

    // 256 columns of 93.75 Hz and 20 rows of 512 samples from the press, not from the corner.
    move(sono.get(), {128, 30}, Qt::LeftButton, Qt::AltModifier);
    // The distance counts from the press point (384, 10), not from the earlier move to (10, 2).
    QCOMPARE(*log, (QStringList{"altPos 15360 -12000", "altDPos 10240 24000"}));
    release(sono.get(), {128, 30});
}

void TestSono::clickAndDragChooseFrames()
{
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    QStringList *log = recordSignals(*sono);
    move(sono.get(), {100, 7});
    press(sono.get(), {100, 7});
    move(sono.get(), {100, 9}, Qt::LeftButton);
    // Below the last frame and below the widget: samples beyond the block, not limited here.
    move(sono.get(), {100, 400}, Qt::LeftButton);
    release(sono.get(), {100, 400});
    move(sono.get(), {100, 2});
    QCOMPARE(*log, (QStringList{"posY 3584", "posY 4608", "posY 204800"}));

    // The strip is no plot: a press there chooses no frame.
    log->clear();
    // x = 520 is inside the 20-pixel strip to the right of the 512 plot columns.
    press(sono.get(), {520, 5});
    release(sono.get(), {520, 5});
    QCOMPARE(*log, QStringList());
}

void TestSono::moveUpAndDown()
{
    giveBlock(quarterRateTone(512 * 8, 1.0f));  // N = 4096
    QSignalSpy spy(sono.get(), &DSono::sigPosY_changed);
    sono->slotMoveDown();
    sono->slotMoveUp();
    sono->slotMoveUp();  // 0 + 512 ≤ N: steps to −512, raised to 0
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).first().toLongLong(), 512);
    QCOMPARE(spy.at(1).first().toLongLong(), 0);
    QCOMPARE(spy.at(2).first().toLongLong(), 0);

    // On the last frame boundary: 4096 + 512 > N, so Up does nothing; Down has no upper bound.
    spy.clear();
    // Row 8 is sample 4096 = N, the last frame boundary.
    move(sono.get(), {10, 8});
    press(sono.get(), {10, 8});
    release(sono.get(), {10, 8});
    QCOMPARE(spy.takeFirst().first().toLongLong(), 4096);
    sono->slotMoveUp();
    QCOMPARE(spy.count(), 0);
    sono->slotMoveDown();
    sono->slotMoveDown();
    QCOMPARE(spy.count(), 2);
    // 4096 → 4608 → 5120: Down ignores the end of the block.
    QCOMPARE(spy.at(1).first().toLongLong(), 5120);

    // The frame before the end can still step up.
    spy.clear();
    // Row 7 is 3584; 3584 + 512 = 4096 ≤ N, so Up goes to 3072. The spy holds the click's 3584
    // first, hence two entries.
    move(sono.get(), {10, 7});
    press(sono.get(), {10, 7});
    release(sono.get(), {10, 7});
    sono->slotMoveUp();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).first().toLongLong(), 3072);
}

void TestSono::upAndDownKeys()
{
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    // The key events go to the active window, so the test waits until the sonogram is active
    // before sending them.
    QApplication::setActiveWindow(sono.get());
    QVERIFY(QTest::qWaitForWindowActive(sono.get()));
    QSignalSpy spy(sono.get(), &DSono::sigPosY_changed);
    QTest::keyClick(sono.get(), Qt::Key_Down);
    QTest::keyClick(sono.get(), Qt::Key_Down);
    QTest::keyClick(sono.get(), Qt::Key_Up);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).first().toLongLong(), 512);
    QCOMPARE(spy.at(1).first().toLongLong(), 1024);
    QCOMPARE(spy.at(2).first().toLongLong(), 512);
}

void TestSono::menuSlotsSignalOrder_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("FFT: computed, then announced") << "FFT" << "1024" << QStringList{"spectr", "ws 1024"};
    QTest::newRow("FFT: current size") << "FFT" << "512" << QStringList{};
    QTest::newRow("Win: computed, then announced") << "Win" << "Hann" << QStringList{"spectr", "win 2"};
    QTest::newRow("Win: current kind") << "Win" << "None" << QStringList{};
    QTest::newRow("Pow: announced, then computed") << "Pow" << "4" << QStringList{"pow 4", "spectr"};
    QTest::newRow("Pow: current factor") << "Pow" << "1" << QStringList{};
    QTest::newRow("Log on") << "" << "Log" << QStringList{"spectr", "log 1"};
}

void TestSono::menuSlotsSignalOrder()
{
    QFETCH(QString, menu);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    QStringList *log = recordSignals(*sono);
    QAction *action = menuAction(*sono, menu, text);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(*log, expected);
}

void TestSono::currentChoiceRecomputesNothing()
{
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    // The sentinel survives only if none of the three same-value choices writes frameData.
    frameData.fill(-7.0f);  // anything a recomputation would overwrite
    menuAction(*sono, "FFT", "512")->trigger();
    menuAction(*sono, "Win", "None")->trigger();
    menuAction(*sono, "Pow", "1")->trigger();
    QCOMPARE(frameData, QVector<float>(512 * 8, -7.0f));

    // Log has no comparison: switching it off again recomputes and announces.
    QSignalSpy logSpy(sono.get(), &DSono::sigFFT_log_changed);
    sono->slotFFTLogEnabled(false);
    QCOMPARE(logSpy.count(), 1);
    QCOMPARE(logSpy.first().first().toInt(), 0);
    QVERIFY(frameData != QVector<float>(512 * 8, -7.0f));
}

void TestSono::emptyBlockComputesNothing()
{
    giveBlock(quarterRateTone(512 * 4, 1.0f));
    QSignalSpy spy(sono.get(), &DSono::sigSpectrChanged);
    const QVector<float> before = frameData;
    giveBlock(SampleBlock());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(frameData, before);

    // A block shorter than one frame is still computed and announced; the plot shows no row.
    giveBlock(quarterRateTone(100, 1.0f));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(frameData.size(), 100);
    // Row 0 stays black under the tone column, because a block of 100 samples fills no whole
    // frame.
    QCOMPARE(pixelAt(sono->plotPicture(), 384, 0), QColor(Qt::black));
}

void TestSono::toneColumn_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("toneColumn");
    QTest::addColumn<QList<int>>("quietColumns");
    // 532 wide without zoom: one column per bin, so the +Fs/4 tone is at bin 384. The quiet
    // columns are its neighbours, one far column and 0 Hz.
    QTest::newRow("zoom off: column 384") << 532 << 0 << 384 << QList<int>{383, 385, 10, 256};
    // 1000/512 columns per bin: bin 384 starts at 750, and bin 385 takes 751
    QTest::newRow("zoom on: column 750") << 1020 << 1 << 750 << QList<int>{749, 751, 20, 500};
}

void TestSono::toneColumn()
{
    QFETCH(int, width);
    QFETCH(int, zoom);
    QFETCH(int, toneColumn);
    QFETCH(QList<int>, quietColumns);
    sono->resize(width, 300);
    sono->zoomChange(zoom);
    giveBlock(quarterRateTone(512 * 64, 1.0f));
    const QImage picture = sono->plotPicture();
    const QVector<QRgb> &palette = sono->colorPalette();
    for (int row : {0, 31, 63}) {
        // Every frame of the tone column must show the same fixed colour at the default settings.
        QCOMPARE(pixelAt(picture, toneColumn, row), QColor(0x96, 0xbe, 0x00));
        // The weakest value takes entry 100 at the default brightness.
        for (int column : quietColumns)
            QCOMPARE(pixelAt(picture, column, row), QColor(palette[100]));
    }
    // 64 frames: the rows below them keep the background.
    QCOMPARE(pixelAt(picture, toneColumn, 64), QColor(Qt::black));
    // Without zoom the columns past the bins stay background.
    if (zoom == 0 && width > 532)
        QCOMPARE(pixelAt(picture, 600, 0), QColor(Qt::black));
}

void TestSono::gammaAndColours()
{
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    QAction *gamma = menuAction(*sono, "", "Gamma");
    gamma->trigger();
    QVERIFY(gamma->isChecked());
    QCOMPARE(QColor(sono->colorPalette()[128]), QColor(22, 35, 0));
    QCOMPARE(pixelAt(sono->plotPicture(), 384, 0), QColor(88, 141, 0));
    gamma->trigger();
    QCOMPARE(QColor(sono->colorPalette()[128]), QColor(75, 95, 0));
    QCOMPARE(pixelAt(sono->plotPicture(), 384, 0), QColor(0x96, 0xbe, 0x00));

    // A new chart colour redraws the picture; the background image waits for its next fill.
    sono->setChartColor(QColor(0, 0, 255));
    QCOMPARE(pixelAt(sono->plotPicture(), 384, 0), QColor(0, 0, 255));
    sono->setProperty("BackgroundColor", QColor(255, 0, 0));
    QCOMPARE(sono->backgroundColor(), QColor(255, 0, 0));
    QCOMPARE(QColor(sono->colorPalette()[0]), QColor(255, 0, 0));
    // Row 100 lies below the 8 frames and still shows the background from the last fill, black,
    // not the new red.
    QCOMPARE(pixelAt(sono->plotPicture(), 384, 100), QColor(Qt::black));
}

void TestSono::brightnessWaitsForNextComputation()
{
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    const QVector<QRgb> palette = sono->colorPalette();
    sono->slotSonoSetBrightLevel(-100);
    QCOMPARE(pixelAt(sono->plotPicture(), 10, 0), QColor(palette[100]));
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    // −100: the whole ramp, weakest at entry 0 and strongest at 255.
    QCOMPARE(pixelAt(sono->plotPicture(), 10, 0), QColor(palette[0]));
    QCOMPARE(pixelAt(sono->plotPicture(), 384, 0), QColor(palette[255]));
}

void TestSono::firstBlockMeasuredUnderLock()
{
    sono->slotLockBrightness(true);
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    const QVector<QRgb> palette = sono->colorPalette();
    QCOMPARE(pixelAt(sono->plotPicture(), 384, 0), QColor(palette[255]));
    QCOMPARE(pixelAt(sono->plotPicture(), 10, 0), QColor(palette[100]));

    // Locked: half the amplitude keeps the first block's range, 100 + 0.5·255 = 227.5.
    giveBlock(quarterRateTone(512 * 8, 0.5f));
    QCOMPARE(pixelAt(sono->plotPicture(), 384, 0), QColor(palette[227]));

    // Unlocking measures the shown block again.
    sono->slotLockBrightness(false);
    QCOMPARE(pixelAt(sono->plotPicture(), 384, 0), QColor(palette[255]));
}

void TestSono::stripBoxAndDrag()
{
    const QRgb gray = QColor(Qt::gray).rgb();
    const QRgb dark = QColor(Qt::darkGray).rgb();
    giveBlock(quarterRateTone(512 * 600, 1.0f));  // 600 frames, strip of 300 pixels: 0.5 per frame
    QCOMPARE(sono->stripPicture().pixel(10, 0), dark);
    QCOMPARE(sono->stripPicture().pixel(10, 149), dark);
    QCOMPARE(sono->stripPicture().pixel(10, 150), gray);

    QSignalSpy spy(sono.get(), &DSono::sigPosY_changed);
    move(sono.get(), {520, 20});
    press(sono.get(), {520, 20});
    // The dark band follows the drag to 10–159 while no frame is chosen, so the spy stays empty.
    move(sono.get(), {520, 30}, Qt::LeftButton);  // 10 pixels: 20 frames
    QCOMPARE(spy.count(), 0);
    QCOMPARE(sono->stripPicture().pixel(10, 9), gray);
    QCOMPARE(sono->stripPicture().pixel(10, 10), dark);
    QCOMPARE(sono->stripPicture().pixel(10, 159), dark);
    QCOMPARE(sono->stripPicture().pixel(10, 160), gray);
    release(sono.get(), {520, 30});

    // Row 0 now shows frame 20.
    move(sono.get(), {100, 0});
    press(sono.get(), {100, 0});
    release(sono.get(), {100, 0});
    // Row 0 now maps to frame 20, so the click gives 20 · 512 samples.
    QCOMPARE(spy.takeFirst().first().toLongLong(), 20 * 512);

    // Dragging up past the top stops at the first frame.
    move(sono.get(), {520, 200});
    press(sono.get(), {520, 200});
    move(sono.get(), {520, -400}, Qt::LeftButton);
    release(sono.get(), {520, -400});
    QCOMPARE(sono->stripPicture().pixel(10, 0), dark);
    move(sono.get(), {100, 3});
    press(sono.get(), {100, 3});
    release(sono.get(), {100, 3});
    // After the upward drag, row 3 is frame 3 again: the view was held at frame 0.
    QCOMPARE(spy.takeFirst().first().toLongLong(), 3 * 512);
}

void TestSono::stripWithoutFrames()
{
    QCOMPARE(sono->stripPicture().pixel(5, 5), QColor(Qt::black).rgb());
    giveBlock(quarterRateTone(300, 1.0f));  // shorter than one frame
    QCOMPARE(sono->stripPicture().pixel(5, 0), QColor(Qt::gray).rgb());
    QCOMPARE(sono->stripPicture().pixel(5, 299), QColor(Qt::gray).rgb());
    // A drag in the strip does not scroll without a whole frame.
    move(sono.get(), {520, 20});
    press(sono.get(), {520, 20});
    move(sono.get(), {520, 200}, Qt::LeftButton);
    QCOMPARE(sono->stripPicture().pixel(5, 0), QColor(Qt::gray).rgb());
}

void TestSono::resizeKeepsState()
{
    giveBlock(quarterRateTone(512 * 600, 1.0f));
    menuAction(*sono, "FFT", "256")->trigger();
    move(sono.get(), {520, 0});
    press(sono.get(), {520, 0});
    move(sono.get(), {520, 4}, Qt::LeftButton);  // 1200 frames on 300 pixels: 16 frames
    release(sono.get(), {520, 4});

    sono->resize(700, 400);
    QCOMPARE(sono->plotPicture().size(), QSize(680, 400));
    QCOMPARE(sono->stripPicture().size(), QSize(20, 400));
    // At W = 256 the +Fs/4 tone is bin 192, three quarters across.
    QCOMPARE(pixelAt(sono->plotPicture(), 192, 0), QColor(0x96, 0xbe, 0x00));  // +Fs/4 at W = 256
    QSignalSpy spy(sono.get(), &DSono::sigPosY_changed);
    move(sono.get(), {100, 1});
    press(sono.get(), {100, 1});
    // Row 1 after the scroll of 16 frames is frame 17, in 256-sample frames.
    QCOMPARE(spy.takeFirst().first().toLongLong(), 17 * 256);
}

void TestSono::paintedLines()
{
    giveBlock(quarterRateTone(512 * 64, 1.0f));
    sono->slotSonoSetBrightLevel(-100);
    giveBlock(quarterRateTone(512 * 64, 0.0f));  // flat: every level at entry 0, a black plot
    move(sono.get(), {10, 40});
    press(sono.get(), {10, 40});
    release(sono.get(), {10, 40});

    MarkerRecord marker;
    // Sample 20 · 512 + 100 falls inside frame 20, so the marker line is drawn on row 20.
    marker.position = 20 * 512 + 100;
    marker.color = qRgb(0, 0, 255);
    sono->setMarkers({marker});
    sono->setShowGrid(true);
    QImage shot = sono->grab().toImage();
    QCOMPARE(QColor(shot.pixel(0, 40)), QColor(Qt::red));         // the chosen frame
    QCOMPARE(QColor(shot.pixel(0, 20)), QColor(0, 0, 255));       // the marker's frame
    QCOMPARE(QColor(shot.pixel(256, 0)), QColor(Qt::darkGray));   // 0 Hz
    QCOMPARE(QColor(shot.pixel(512, 0)), QColor(Qt::darkGray));   // right end of the bins
    QCOMPARE(QColor(shot.pixel(0, 30)), QColor(Qt::darkGray));    // a tenth of the height
    QCOMPARE(QColor(shot.pixel(300, 100)), QColor(Qt::black));

    // Alt crosshairs while Alt is held; gone after the release.
    move(sono.get(), {100, 200}, Qt::NoButton, Qt::AltModifier);
    press(sono.get(), {100, 200}, Qt::AltModifier);
    shot = sono->grab().toImage();
    QCOMPARE(QColor(shot.pixel(0, 200)), QColor(Qt::yellow));
    QCOMPARE(QColor(shot.pixel(100, 0)), QColor(Qt::yellow));
    release(sono.get(), {100, 200});
    shot = sono->grab().toImage();
    QCOMPARE(QColor(shot.pixel(0, 200)), QColor(Qt::black));
}

void TestSono::readoutsAgreeWithSpectrum()
{
    // Wired as the main window wires them: the spectrum follows the sonogram's Pow factor.
    DSpectr spectr;
    spectr.setMouseTracking(true);
    spectr.resize(532, 306);
    spectr.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spectr));
    connect(sono.get(), &DSono::sigSpectrChanged, &spectr, &DSpectr::slotSpectrChanged);
    connect(sono.get(), &DSono::sigFFT_pow_changed, &spectr, &DSpectr::slotPow_set);
    giveBlock(quarterRateTone(512 * 8, 1.0f));
    spectr.setBlock(&block, &frameData, kRate);
    menuAction(*sono, "Pow", "2")->trigger();

    QSignalSpy sonoSpy(sono.get(), &DSono::sigAltPosChanged);
    QSignalSpy spectrSpy(&spectr, &DSpectr::sigAltPosChanged);
    move(sono.get(), {384, 10}, Qt::NoButton, Qt::AltModifier);
    press(sono.get(), {384, 10}, Qt::AltModifier);
    move(&spectr, {384, 100}, Qt::NoButton, Qt::AltModifier);
    press(&spectr, {384, 100}, Qt::AltModifier);
    QCOMPARE(sonoSpy.count(), 1);
    QCOMPARE(spectrSpy.count(), 1);
    QCOMPARE(sonoSpy.first().at(1).toInt(), 6000);
    QCOMPARE(spectrSpy.first().at(1).toInt(), 6000);
}

QTEST_MAIN(TestSono)
#include "test_sono.moc"
