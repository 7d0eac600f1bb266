// The spectrum widget with hand-made frame data: its menu, its read-out signals, its filled
// curve in the three modes and the block bar.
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

constexpr int kRate = 48000;
const QColor kChart(0x96, 0xbe, 0x00);
const QColor kBar(0x1E, 0x1E, 0x1A);
const QColor kMark(0x3a, 0x4a, 0x00);

QAction *modeAction(DSpectr &spectr, const QString &text)
{
    for (QAction *action : spectr.modeMenu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The first row of the plot picture painted in the chart colour in column x, or −1.
int curveTop(const QImage &plot, int x)
{
    for (int y = 0; y < plot.height(); ++y)
        if (QColor(plot.pixel(x, y)) == kChart)
            return y;
    return -1;
}

}  // namespace

class TestSpectr : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modeMenu();
    void pointerIgnoredBeforeFirstBlock();
    void filledCurvePerMode_data();
    void filledCurvePerMode();
    void curveIsFilledToTheBottom();
    void frameChoiceFollowsSonogram();
    void noWholeFrame();
    void curveFollowsFrameDataModeAndBlock();
    void zoomSpreadsBins();
    void gridFollowsBins();
    void rightClickChoosesMode();
    void altMeasurement();
    void altPressWithoutMoveMeasuresFromThePress();
    void altPressOnBarSetsNoAnchor();
    void blockBar_data();
    void blockBar();

private:
    void giveFrames(int windowSize, int frames, int extra = 0);

    std::unique_ptr<DSpectr> spectr;
    SampleBlock block;
    QVector<float> frameData;
};

void TestSpectr::init()
{
    spectr = std::make_unique<DSpectr>();
    spectr->setMouseTracking(true);
    spectr->resize(532, 306);  // plot 512 × 300 below the 6-pixel bar
    spectr->show();
    QVERIFY(QTest::qWaitForWindowExposed(spectr.get()));
}

void TestSpectr::cleanup()
{
    spectr.reset();
    block.clear();
    frameData.clear();
}

// Frames of value 1 everywhere except: frame 0 bin 384 = 10, frame 1 bin 100 = 20, frame 2 bin 384 = 4.
// Largest 20 over a plot of 300 rows: 13.5 pixels per unit.
void TestSpectr::giveFrames(int windowSize, int frames, int extra)
{
    const int n = windowSize * frames + extra;
    block = SampleBlock(n, Complex32f{0.0f, 0.0f});
    frameData = QVector<float>(n, 0.0f);
    std::fill(frameData.begin(), frameData.begin() + windowSize * frames, 1.0f);
    if (frames > 2) {
        frameData[384 % windowSize] = 10.0f;
        frameData[windowSize + 100] = 20.0f;
        frameData[2 * windowSize + 384 % windowSize] = 4.0f;
    }
    spectr->setBlock(&block, &frameData, kRate);
}

void TestSpectr::modeMenu()
{
    QCOMPARE(spectr->modeMenu->title(), QString("Spectrum"));
    QStringList texts;
    QList<int> data;
    for (QAction *action : spectr->modeMenu->actions()) {
        texts << action->text();
        data << action->data().toInt();
        QVERIFY(action->isCheckable());
        QVERIFY(action->actionGroup()->isExclusive());
    }
    QCOMPARE(texts, (QStringList{"Current", "Mean", "Peak"}));
    QCOMPARE(data, (QList<int>{0, 1, 2}));
    QVERIFY(modeAction(*spectr, "Current")->isChecked());

    // Chosen before the first block (from the View menu): stored, shown with the first block.
    modeAction(*spectr, "Peak")->trigger();
    QVERIFY(!modeAction(*spectr, "Current")->isChecked());
    giveFrames(512, 4);
    QCOMPARE(curveTop(spectr->plotPicture(), 100), 30);
}

void TestSpectr::pointerIgnoredBeforeFirstBlock()
{
    QSignalSpy pos(spectr.get(), &DSpectr::sigAltPosChanged);
    QSignalSpy dpos(spectr.get(), &DSpectr::sigAltDPosChanged);
    bool menuShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    move(spectr.get(), {100, 50}, Qt::NoButton, Qt::AltModifier);
    press(spectr.get(), {100, 50}, Qt::AltModifier);
    move(spectr.get(), {120, 60}, Qt::LeftButton, Qt::AltModifier);
    press(spectr.get(), {100, 50}, Qt::NoModifier, Qt::RightButton);
    QCoreApplication::processEvents();
    QVERIFY(!menuShown);
    QCOMPARE(pos.count(), 0);
    QCOMPARE(dpos.count(), 0);

    // The frame choice needs the block length: before a block it is ignored.
    spectr->slotWSNumber(512);
    giveFrames(512, 4);
    QCOMPARE(curveTop(spectr->plotPicture(), 384), 165);  // still frame 0
}

void TestSpectr::filledCurvePerMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("top");
    // y = 300 − value·13.5, truncated
    QTest::newRow("Current, the tone of frame 0") << "Current" << 384 << 165;
    QTest::newRow("Current, the floor of 1") << "Current" << 0 << 286;
    QTest::newRow("Current, frame 1's line is not in frame 0") << "Current" << 100 << 286;
    QTest::newRow("Peak, frame 1's line") << "Peak" << 100 << 30;
    QTest::newRow("Peak, the tone") << "Peak" << 384 << 165;
    // (10 + 1 + 4 + 1)/4 = 4
    QTest::newRow("Mean, the tone") << "Mean" << 384 << 246;
    QTest::newRow("Mean, frame 1's line") << "Mean" << 100 << 222;  // (1 + 20 + 1 + 1)/4 = 5.75
}

void TestSpectr::filledCurvePerMode()
{
    QFETCH(QString, mode);
    QFETCH(int, column);
    QFETCH(int, top);
    giveFrames(512, 4, 10);
    modeAction(*spectr, mode)->trigger();
    QCOMPARE(curveTop(spectr->plotPicture(), column), top);
    // The shown widget: the plot starts 6 rows down, below the bar.
    const QImage shot = spectr->grab().toImage();
    QCOMPARE(QColor(shot.pixel(column, top + 6)), kChart);
    QCOMPARE(QColor(shot.pixel(column, top + 5)), QColor(Qt::black));
}

void TestSpectr::curveIsFilledToTheBottom()
{
    giveFrames(512, 4);
    const QImage plot = spectr->plotPicture();
    for (int y = 165; y < 300; ++y)
        QCOMPARE(QColor(plot.pixel(384, y)), kChart);
    QCOMPARE(QColor(plot.pixel(384, 164)), QColor(Qt::black));
    QCOMPARE(QColor(plot.pixel(383, 285)), QColor(Qt::black));
    QCOMPARE(QColor(plot.pixel(383, 286)), kChart);
}

void TestSpectr::frameChoiceFollowsSonogram()
{
    giveFrames(512, 4);
    spectr->slotWSNumber(512 + 300);  // inside frame 1
    QCOMPARE(curveTop(spectr->plotPicture(), 100), 30);
    spectr->slotWSNumber(3 * 512);  // the last frame
    QCOMPARE(curveTop(spectr->plotPicture(), 100), 286);
    // Beyond the block: clamped to N, where no whole frame starts; only the background shows.
    spectr->slotWSNumber(1 << 30);
    QCOMPARE(curveTop(spectr->plotPicture(), 100), -1);
    spectr->slotWSNumber(-5000);  // clamped to 0
    QCOMPARE(curveTop(spectr->plotPicture(), 384), 165);
}

void TestSpectr::noWholeFrame()
{
    giveFrames(512, 0, 300);  // shorter than one frame, all values 0
    QCOMPARE(curveTop(spectr->plotPicture(), 10), -1);
    modeAction(*spectr, "Peak")->trigger();
    QCOMPARE(curveTop(spectr->plotPicture(), 10), -1);
}

// Mean and Peak and the range go over all frames once per frame data, not per redraw: the curve must
// still follow a new computation of the frame data, a change of mode and a new block, also after
// redraws that change none of them.
void TestSpectr::curveFollowsFrameDataModeAndBlock()
{
    giveFrames(512, 4);
    modeAction(*spectr, "Peak")->trigger();
    QCOMPARE(curveTop(spectr->plotPicture(), 200), 286);
    spectr->resize(540, 306);
    spectr->setShowGrid(true);

    frameData[2 * 512 + 200] = 20.0f;  // computed again in place, as a new setting does
    spectr->slotSpectrChanged();
    QCOMPARE(curveTop(spectr->plotPicture(), 200), 30);
    QCOMPARE(curveTop(spectr->plotPicture(), 100), 30);

    modeAction(*spectr, "Mean")->trigger();
    QCOMPARE(curveTop(spectr->plotPicture(), 200), 222);  // (1 + 1 + 20 + 1)/4 = 5.75
    modeAction(*spectr, "Peak")->trigger();
    QCOMPARE(curveTop(spectr->plotPicture(), 200), 30);

    giveFrames(512, 4);  // a new block in the same storage, without the line at bin 200
    QCOMPARE(curveTop(spectr->plotPicture(), 200), 286);
    QCOMPARE(curveTop(spectr->plotPicture(), 100), 30);

    spectr->slotFFT_ws_set(256);
    giveFrames(256, 4);  // frames half as wide: the tone moves to bin 128
    QCOMPARE(curveTop(spectr->plotPicture(), 128), 165);
    QCOMPARE(curveTop(spectr->plotPicture(), 200), 286);
    QCOMPARE(curveTop(spectr->plotPicture(), 300), -1);
}

void TestSpectr::zoomSpreadsBins()
{
    spectr->resize(1020, 306);  // plot 1000 wide: 1.953125 columns per bin
    giveFrames(512, 4);
    QCOMPARE(curveTop(spectr->plotPicture(), 600), -1);  // past the 512 bins without zoom
    spectr->zoomChange(1);
    // bin 384 covers columns 750 and 751; bin 385 (value 1) starts at 751 too, but drawn in the
    // same colour it cannot hide the taller line
    QCOMPARE(curveTop(spectr->plotPicture(), 749), 286);
    QCOMPARE(curveTop(spectr->plotPicture(), 750), 165);
    QCOMPARE(curveTop(spectr->plotPicture(), 751), 165);
    QCOMPARE(curveTop(spectr->plotPicture(), 752), 286);
    QCOMPARE(curveTop(spectr->plotPicture(), 999), 286);
}

void TestSpectr::gridFollowsBins()
{
    // No block yet: the plot shows the background with its grid (6 rows below the widget's top).
    spectr->resize(1020, 306);
    spectr->slotFFT_ws_set(256);
    spectr->setShowGrid(true);
    const QColor gray(Qt::darkGray);
    const auto shown = [this](int x, int y) { return QColor(spectr->grab().toImage().pixel(x, y + 6)); };
    // Zoom off: the fourth vertical line marks the right end of the bins.
    QCOMPARE(shown(256, 0), gray);
    QCOMPARE(shown(128, 0), gray);
    QCOMPARE(shown(500, 0), QColor(Qt::black));
    QCOMPARE(shown(0, 150), gray);
    QCOMPARE(shown(300, 150), QColor(Qt::black));  // horizontal lines end at the bins too
    spectr->zoomChange(1);
    QCOMPARE(shown(500, 0), gray);
    QCOMPARE(shown(750, 0), gray);
    QCOMPARE(shown(256, 0), QColor(Qt::black));
    spectr->setShowGrid(false);
    QCOMPARE(shown(500, 0), QColor(Qt::black));

    // With a block the grid lies under the curve.
    spectr->setShowGrid(true);
    giveFrames(512, 4);
    QCOMPARE(QColor(spectr->plotPicture().pixel(500, 0)), gray);
}

void TestSpectr::rightClickChoosesMode()
{
    giveFrames(512, 4);
    QMenu *shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (shown) {
            modeAction(*spectr, "Peak")->trigger();
            shown->close();
        }
    });
    press(spectr.get(), {100, 50}, Qt::NoModifier, Qt::RightButton);
    QCOMPARE(shown, spectr->modeMenu);
    QCOMPARE(curveTop(spectr->plotPicture(), 100), 30);
}

void TestSpectr::altMeasurement()
{
    giveFrames(512, 4);
    spectr->slotPow_set(2);
    QSignalSpy pos(spectr.get(), &DSpectr::sigAltPosChanged);
    QSignalSpy dpos(spectr.get(), &DSpectr::sigAltDPosChanged);
    // Log off: 20·log10 of the value the row stands for; y enters without the bar's 6 rows.
    const auto level = [](int y) { return 20.0 * std::log10((300 - y) / 13.5); };

    move(spectr.get(), {384, 171}, Qt::NoButton, Qt::AltModifier);
    press(spectr.get(), {384, 171}, Qt::AltModifier);
    QCOMPARE(pos.count(), 1);
    QVERIFY(qFuzzyCompare(pos.first().at(0).toDouble(), level(171)));
    QCOMPARE(pos.first().at(1).toInt(), 6000);  // +Fs/4 over Pow 2
    QCOMPARE(dpos.count(), 1);
    QCOMPARE(dpos.first().at(0).toDouble(), 0.0);
    QCOMPARE(dpos.first().at(1).toInt(), 0);

    move(spectr.get(), {128, 30}, Qt::LeftButton, Qt::AltModifier);
    QCOMPARE(pos.count(), 2);
    QVERIFY(qFuzzyCompare(pos.last().at(0).toDouble(), level(30)));
    QCOMPARE(pos.last().at(1).toInt(), -6000);
    QCOMPARE(dpos.count(), 2);
    QVERIFY(qFuzzyCompare(dpos.last().at(0).toDouble(), std::abs(level(171) - level(30))));
    QCOMPARE(dpos.last().at(1).toInt(), 24000);  // the span is not divided by Pow

    // Below the plot's bottom row the level reads 0; moves without the button report nothing.
    move(spectr.get(), {128, 305}, Qt::LeftButton, Qt::AltModifier);
    QCOMPARE(pos.last().at(0).toDouble(), 0.0);
    release(spectr.get(), {128, 305});
    move(spectr.get(), {200, 40}, Qt::NoButton, Qt::AltModifier);
    QCOMPARE(pos.count(), 3);

    // Crosshairs while Alt is held, across the bar.
    const QImage shot = spectr->grab().toImage();
    QCOMPARE(QColor(shot.pixel(384, 0)), QColor(Qt::yellow));
}

void TestSpectr::altPressWithoutMoveMeasuresFromThePress()
{
    giveFrames(512, 4);
    QSignalSpy pos(spectr.get(), &DSpectr::sigAltPosChanged);
    QSignalSpy dpos(spectr.get(), &DSpectr::sigAltDPosChanged);
    const auto level = [](int y) { return 20.0 * std::log10((300 - y) / 13.5); };

    // The last move held no Alt; the press does.
    move(spectr.get(), {10, 20});
    press(spectr.get(), {384, 171}, Qt::AltModifier);
    QCOMPARE(pos.count(), 1);
    QCOMPARE(pos.first().at(1).toInt(), 12000);
    move(spectr.get(), {128, 30}, Qt::LeftButton, Qt::AltModifier);
    QCOMPARE(dpos.count(), 2);
    QVERIFY(qFuzzyCompare(dpos.last().at(0).toDouble(), std::abs(level(171) - level(30))));
    QCOMPARE(dpos.last().at(1).toInt(), 24000);
    release(spectr.get(), {128, 30});

    // A press without Alt after a move with it measures nothing.
    move(spectr.get(), {200, 40}, Qt::NoButton, Qt::AltModifier);
    press(spectr.get(), {200, 40});
    move(spectr.get(), {220, 50}, Qt::LeftButton);
    QCOMPARE(pos.count(), 2);
    QCOMPARE(dpos.count(), 2);
    release(spectr.get(), {220, 50});
}

void TestSpectr::altPressOnBarSetsNoAnchor()
{
    giveFrames(512, 4);
    QSignalSpy pos(spectr.get(), &DSpectr::sigAltPosChanged);
    QSignalSpy dpos(spectr.get(), &DSpectr::sigAltDPosChanged);
    move(spectr.get(), {200, 100}, Qt::NoButton, Qt::AltModifier);
    press(spectr.get(), {200, 100}, Qt::AltModifier);
    release(spectr.get(), {200, 100});
    pos.clear();
    dpos.clear();

    move(spectr.get(), {300, 3}, Qt::NoButton, Qt::AltModifier);
    press(spectr.get(), {300, 3}, Qt::AltModifier);
    QCOMPARE(pos.count(), 0);
    QCOMPARE(dpos.count(), 0);
    // The button is down, so a drag reports against the previous anchor at column 200.
    move(spectr.get(), {264, 50}, Qt::LeftButton, Qt::AltModifier);
    QCOMPARE(dpos.count(), 1);
    QCOMPARE(dpos.first().at(1).toInt(), 6000);  // 64 bins of 93.75 Hz
}

void TestSpectr::blockBar_data()
{
    QTest::addColumn<bool>("setCounts");
    QTest::addColumn<quint64>("all");
    QTest::addColumn<quint64>("visible");
    QTest::addColumn<quint64>("first");
    QTest::addColumn<int>("markFrom");
    QTest::addColumn<int>("markTo");  // inclusive; −1 for no mark
    QTest::newRow("initial counts: whole bar") << false << quint64(0) << quint64(0) << quint64(0) << 0 << 531;
    QTest::newRow("middle of a large file: 8 pixels") << true << quint64(1000000) << quint64(1000)
                                                      << quint64(500000) << 266 << 273;
    QTest::newRow("last quarter") << true << quint64(4000) << quint64(1000) << quint64(3000) << 399 << 531;
    QTest::newRow("no samples: no mark") << true << quint64(0) << quint64(1000) << quint64(0) << -1 << -1;
}

void TestSpectr::blockBar()
{
    QFETCH(bool, setCounts);
    QFETCH(quint64, all);
    QFETCH(quint64, visible);
    QFETCH(quint64, first);
    QFETCH(int, markFrom);
    QFETCH(int, markTo);
    giveFrames(512, 4);
    if (setCounts)
        spectr->scrollXSetZoomParams(all, visible, first);
    const QImage shot = spectr->grab().toImage();
    for (int y : {0, 5}) {
        for (int x = 0; x < 532; ++x) {
            const bool marked = x >= markFrom && x <= markTo;
            QCOMPARE(QColor(shot.pixel(x, y)), marked ? kMark : kBar);
        }
    }
    QVERIFY(QColor(shot.pixel(10, 6)) != kBar);
}

QTEST_MAIN(TestSpectr)
#include "test_spectr.moc"
