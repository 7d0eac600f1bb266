// The detector widget as a user meets it: the mode menu and keys, the correlation display,
// the marker lines, the rubber band and Delete, and the density picture it shows.
#include "ddetector.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(DetectorMode)

namespace {

// The widget is resized to this size in init(), so each picture column and row is one pixel of the
// plot; with the 400-sample block from init() every column holds two samples.
constexpr int plotWidth = 200;
constexpr int plotHeight = 120;
// Opaque red 254, green 255, blue 0; the density tests compare pixels to it by exact 32-bit value,
// so it must match the widget's palette bit for bit.
constexpr QRgb densest = 0xff000000u | (254u << 16) | (255u << 8);  // palette entry 254
// Pixels no sample lands on; countInRow and countInColumn with this colour count the unlit ones.
constexpr QRgb black = 0xff000000u;
constexpr QRgb blue = 0xff0000ffu;
constexpr QRgb magenta = 0xffff00ffu;

// A tone of constant amplitude: every sample has the same magnitude, the phase turns.
SampleBlock tone(int length, float amplitude, double cyclesPerSample)
{
    // Sample n is amplitude·e^(i·2π·cyclesPerSample·n), so the magnitude never changes while the
    // phase turns; with 0.01 cycles a sample the phase turns once every 100 samples, four turns
    // over init()'s 400 samples.
    SampleBlock block(length);
    for (int n = 0; n < length; ++n) {
        const double phase = 2.0 * M_PI * cyclesPerSample * n;
        block[n] = {static_cast<float>(amplitude * std::cos(phase)), static_cast<float>(amplitude * std::sin(phase))};
    }
    return block;
}

// Keeps the given order, which the removal lists follow, and gives every marker the same colour so
// one colour count finds them all.
MarkerList markerList(const QVector<qint32> &positions, QRgb color = blue)
{
    MarkerList list;
    for (qint32 position : positions) {
        MarkerRecord marker;
        marker.position = position;
        marker.color = color;
        list.append(marker);
    }
    return list;
}

QImage picture(DDetector &detector)
{
    // Converted so that pixel() returns ARGB with alpha 0xff, matching the constants above
    // whatever format grab() produced.
    return detector.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int countInColumn(const QImage &image, int x, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += image.pixel(x, y) == color ? 1 : 0;
    return count;
}

int countInRow(const QImage &image, int y, QRgb color)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += image.pixel(x, y) == color ? 1 : 0;
    return count;
}

// Looks through every QAction child, not only the menu's, so it also finds the Correlation action
// that the menu holds only while it is open; returns nullptr if no checkable action carries the
// mode's integer as data.
QAction *modeAction(DDetector &detector, DetectorMode mode)
{
    for (QAction *action : detector.findChildren<QAction *>())
        if (action->isCheckable() && action->data().toInt() == static_cast<int>(mode))
            return action;
    return nullptr;
}

// What the context menu held while it was open.
struct MenuSnapshot
{
    bool opened = false;
    QStringList texts;
    QString checkedText;
};

// Right-clicks the detector and reads and closes its menu from inside the menu's own loop.
MenuSnapshot rightClickMenu(DDetector &detector)
{
    // Starts a zero-delay timer before the click: if the click opens the menu, its event loop runs
    // the timer while the popup is visible, and closing the popup lets that loop return. If no
    // menu opens, the qWait below runs the timer instead and opened stays false. The detector is
    // the timer's context, so the callback is dropped if the detector goes away.
    MenuSnapshot snapshot;
    QTimer::singleShot(0, &detector, [&]() {
        QWidget *popup = QApplication::activePopupWidget();
        snapshot.opened = popup == detector.modeMenu && detector.modeMenu->isVisible();
        for (QAction *action : detector.modeMenu->actions()) {
            snapshot.texts << action->text();
            if (action->isChecked())
                snapshot.checkedText = action->text();
        }
        if (popup)
            popup->close();
    });
    QTest::mouseClick(&detector, Qt::RightButton, {}, QPoint(20, 20));
    QTest::qWait(20);  // lets the timer run if no menu loop did
    return snapshot;
}

void dragBand(DDetector &detector, QPoint from, QPoint to)
{
    QTest::mousePress(&detector, Qt::LeftButton, {}, from);
    // Built by hand so the move says the left button is held, which a drag needs; only the press
    // and release go through QTest.
    QMouseEvent move(QEvent::MouseMove, to, detector.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&detector, &move);
    QTest::mouseRelease(&detector, Qt::LeftButton, {}, to);
}

// Presses Delete and returns every removal list emitted.
QVector<QVector<quint64>> pressDelete(DDetector &detector)
{
    // The lambda appends during keyClick, before disconnect, so every emission of this one press
    // is caught and none from later presses. An empty result means no signal at all, not one empty
    // list.
    QVector<QVector<quint64>> emitted;
    auto connection = QObject::connect(&detector, &DDetector::markersToRemove,
                                       [&](QVector<quint64> &positions) { emitted.append(positions); });
    QTest::keyClick(&detector, Qt::Key_Delete);
    QObject::disconnect(connection);
    return emitted;
}

} // namespace

class TestDetector : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before and cleanup() after every test function, so each test gets a new,
    // shown detector and a fresh 400-sample tone; tests that fill or change the block affect only
    // themselves.
    void init();
    void cleanup();

    void modeActions();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void modeKeysFromTheWindow();
    void searchesThenNewBlockRestoreMode_data();
    void searchesThenNewBlockRestoreMode();
    void choosingTheActiveModeChangesNothing();
    void pressBeforeFirstBlockDoesNothing();

    void rubberBandDeletesMarkers_data();
    void rubberBandDeletesMarkers();
    void deleteWithoutSelectionEmitsNothing();
    void newMarkerListKeepsSelection();
    void correlationModeHidesMarkers();

    void constantAmplitudeOnTopRow();
    void singleSampleFrequencyOnCentreRow();
    void correlationFillsUpperHalf();
    void gridOnlyAddsItsLines();
    void rubberBandIsFilledWhileDragging();

private:
    // Owned here: created in init() and deleted in cleanup().
    DDetector *detector = nullptr;
    SampleBlock block;
};

void TestDetector::init()
{
    detector = new DDetector;
    detector->resize(plotWidth, plotHeight);
    detector->show();
    QVERIFY(QTest::qWaitForWindowExposed(detector));
    block = tone(2 * plotWidth, 2.0f, 0.01);
}

void TestDetector::cleanup()
{
    delete detector;
    detector = nullptr;
}

// The menu holds three entries, Amplitude, Frequency and Phase, while the table has four rows:
// Correlation exists as an action with no shortcut but stays out of the menu. Phase starts checked
// and is the starting mode.
void TestDetector::modeActions()
{
    const QList<QAction *> entries = detector->modeMenu->actions();
    QCOMPARE(detector->modeMenu->title(), QString("Detector"));
    QCOMPARE(entries.size(), 3);

    const struct { DetectorMode mode; const char *text; QKeySequence shortcut; } expected[] = {
        {DetectorMode::Amplitude, "&Amplitude", QKeySequence(Qt::Key_A)},
        {DetectorMode::Frequency, "Frequency", QKeySequence(Qt::Key_F)},
        {DetectorMode::Phase, "Phase", QKeySequence(Qt::Key_P)},
        {DetectorMode::Correlation, "Correlation", QKeySequence()},
    };
    for (const auto &row : expected) {
        QAction *action = modeAction(*detector, row.mode);
        QVERIFY2(action, row.text);
        QCOMPARE(action->text(), QString(row.text));
        QCOMPARE(action->shortcut(), row.shortcut);
        QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
        QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
        QCOMPARE(action->isChecked(), row.mode == DetectorMode::Phase);
    }
    QCOMPARE(entries.at(0), modeAction(*detector, DetectorMode::Amplitude));
    QCOMPARE(entries.at(2), modeAction(*detector, DetectorMode::Phase));
    QCOMPARE(detector->currentMode(), DetectorMode::Phase);
}

void TestDetector::contextMenuEntries_data()
{
    QTest::addColumn<DetectorMode>("mode");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("checked");
    const QStringList three{"&Amplitude", "Frequency", "Phase"};
    QTest::newRow("amplitude") << DetectorMode::Amplitude << three << "&Amplitude";
    QTest::newRow("frequency") << DetectorMode::Frequency << three << "Frequency";
    QTest::newRow("phase") << DetectorMode::Phase << three << "Phase";
    // Only when a correlation is shown does the menu list a fourth entry, Correlation, and check
    // it.
    QTest::newRow("correlation") << DetectorMode::Correlation << (three + QStringList{"Correlation"}) << "Correlation";
}

void TestDetector::contextMenuEntries()
{
    QFETCH(DetectorMode, mode);
    QFETCH(QStringList, texts);
    QFETCH(QString, checked);

    // Ten values longer than the block; Correlation mode is entered through showCorrelation, not
    // by triggering an action.
    const QVector<float> correlation(block.size() + 10, 1.0f);
    detector->setBlock(&block, 48000);
    if (mode == DetectorMode::Correlation)
        detector->showCorrelation(&correlation);
    else
        modeAction(*detector, mode)->trigger();

    const MenuSnapshot shown = rightClickMenu(*detector);
    QVERIFY(shown.opened);
    QCOMPARE(shown.texts, texts);
    QCOMPARE(shown.checkedText, checked);
    // Correlation is offered only while that menu is open.
    QCOMPARE(detector->modeMenu->actions().size(), 3);
    QCOMPARE(detector->currentMode(), mode);
}

// The detector lives inside a QMainWindow whose menu bar holds its mode menu, and keys go to the
// window, so the window-wide shortcuts must reach the detector's actions. A, F, A, P also checks
// going back to a mode chosen earlier.
void TestDetector::modeKeysFromTheWindow()
{
    // The keys work wherever the mode menu is offered in the window, as in the main window.
    QMainWindow window;
    auto *hosted = new DDetector;
    window.setCentralWidget(hosted);
    window.menuBar()->addMenu(hosted->modeMenu);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    hosted->setBlock(&block, 48000);

    const struct { Qt::Key key; DetectorMode mode; } presses[] = {
        {Qt::Key_A, DetectorMode::Amplitude}, {Qt::Key_F, DetectorMode::Frequency},
        {Qt::Key_A, DetectorMode::Amplitude}, {Qt::Key_P, DetectorMode::Phase},
    };
    for (const auto &press : presses) {
        QTest::keyClick(&window, press.key);
        QCOMPARE(hosted->currentMode(), press.mode);
        QVERIFY(modeAction(*hosted, press.mode)->isChecked());
    }
}

void TestDetector::searchesThenNewBlockRestoreMode_data()
{
    QTest::addColumn<DetectorMode>("before");
    QTest::newRow("amplitude") << DetectorMode::Amplitude;
    QTest::newRow("frequency") << DetectorMode::Frequency;
    QTest::newRow("phase") << DetectorMode::Phase;
}

// Two correlations in a row must still remember the mode chosen before the first, not Correlation;
// then a new block, here one of 200 samples, brings that mode back.
void TestDetector::searchesThenNewBlockRestoreMode()
{
    QFETCH(DetectorMode, before);
    detector->setBlock(&block, 48000);
    modeAction(*detector, before)->trigger();

    const QVector<float> first(block.size() + 20, 1.0f);
    const QVector<float> second(block.size() + 20, 2.0f);
    detector->showCorrelation(&first);
    detector->showCorrelation(&second);
    QCOMPARE(detector->currentMode(), DetectorMode::Correlation);
    // The menu still marks the mode the user chose.
    QVERIFY(modeAction(*detector, before)->isChecked());

    const SampleBlock next = tone(plotWidth, 1.0f, 0.02);
    detector->setBlock(&next, 48000);
    QCOMPARE(detector->currentMode(), before);
}

// Phase is already the current mode, so triggering it must not redraw: the zeroed samples would
// show if the picture were computed again.
void TestDetector::choosingTheActiveModeChangesNothing()
{
    detector->setBlock(&block, 48000);
    const QImage shown = picture(*detector);
    // The block changes behind the widget's back: a recomputation would show it.
    block.fill({0.0f, 0.0f});
    modeAction(*detector, DetectorMode::Phase)->trigger();
    QCOMPARE(picture(*detector), shown);
}

// Before any setBlock, dragging, Delete and a right-click all do nothing, even with markers set.
void TestDetector::pressBeforeFirstBlockDoesNothing()
{
    detector->setMarkers(markerList({10, 20}));
    dragBand(*detector, QPoint(0, 5), QPoint(plotWidth - 1, 50));
    QVERIFY(pressDelete(*detector).isEmpty());
    QVERIFY(!rightClickMenu(*detector).opened);
}

// The x values are widget columns, given in either drag direction, and a column covers positions
// 2x and 2x+1. In "two in one column", 45..55 covers column 50, so 100 and 101 go while 50 (column
// 25) stays. A qint32 position of -5 comes out sign-extended, as 2^64 − 5.
void TestDetector::rubberBandDeletesMarkers_data()
{
    // The block has twice as many samples as the picture has columns: column = position / 2.
    QTest::addColumn<QVector<qint32>>("positions");
    QTest::addColumn<int>("fromX");
    QTest::addColumn<int>("toX");
    QTest::addColumn<QVector<quint64>>("removed");
    QTest::addColumn<QVector<quint64>>("kept");

    const QVector<qint32> four{50, 100, 101, 300};
    QTest::newRow("two in one column") << four << 55 << 45 << QVector<quint64>{100, 101} << QVector<quint64>{50, 300};
    QTest::newRow("edges inclusive") << four << 25 << 50 << QVector<quint64>{50, 100, 101} << QVector<quint64>{300};
    QTest::newRow("list order, not position order") << QVector<qint32>{300, 50, 101} << 0 << plotWidth - 1
                                                   << QVector<quint64>{300, 50, 101} << QVector<quint64>{};
    QTest::newRow("negative position widened with sign")
        << QVector<qint32>{-5, 50} << 10 << -10 << QVector<quint64>{static_cast<quint64>(-5LL)} << QVector<quint64>{50};
}

void TestDetector::rubberBandDeletesMarkers()
{
    QFETCH(QVector<qint32>, positions);
    QFETCH(int, fromX);
    QFETCH(int, toX);
    QFETCH(QVector<quint64>, removed);
    QFETCH(QVector<quint64>, kept);

    detector->setBlock(&block, 48000);
    detector->setMarkers(markerList(positions));
    // The band is flat and low: only its horizontal extent selects.
    dragBand(*detector, QPoint(fromX, 100), QPoint(toX, 100));

    const QVector<QVector<quint64>> emitted = pressDelete(*detector);
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted.first(), removed);

    // The rest stay: a band over the whole picture now removes exactly them.
    dragBand(*detector, QPoint(-20, 0), QPoint(plotWidth + 20, 0));
    const QVector<QVector<quint64>> rest = pressDelete(*detector);
    if (kept.isEmpty()) {
        QVERIFY(rest.isEmpty());
    } else {
        QCOMPARE(rest.size(), 1);
        QCOMPARE(rest.first(), kept);
    }
}

void TestDetector::deleteWithoutSelectionEmitsNothing()
{
    detector->setBlock(&block, 48000);
    detector->setMarkers(markerList({50, 100}));
    QVERIFY(pressDelete(*detector).isEmpty());

    // A band beside the markers selects nothing either.
    dragBand(*detector, QPoint(150, 10), QPoint(180, 60));
    QVERIFY(pressDelete(*detector).isEmpty());

    // After a deletion the selection is gone: a second Delete removes nothing more.
    dragBand(*detector, QPoint(20, 10), QPoint(30, 60));
    QCOMPARE(pressDelete(*detector).size(), 1);
    QVERIFY(pressDelete(*detector).isEmpty());
}

void TestDetector::newMarkerListKeepsSelection()
{
    detector->setBlock(&block, 48000);
    detector->setMarkers(markerList({40, 100}));
    // The selection is kept by index in the list, not by position, as the new list below shows.
    dragBand(*detector, QPoint(45, 10), QPoint(55, 20));  // selects index 1 (column 50)

    // A new list: its entry at index 1 is now the selected one, drawn dashed.
    detector->setMarkers(markerList({200, 300, 360}, magenta));
    // Position 200 is in column 100, 300 in column 150 and 360 in column 180. The selected one at
    // index 1 must have more magenta pixels in its column than the two unselected ones, which must
    // match each other.
    const QImage shown = picture(*detector);
    const int dotted = countInColumn(shown, 100, magenta);
    const int dashed = countInColumn(shown, 150, magenta);
    QVERIFY2(dotted > 0 && dashed > dotted, qPrintable(QString("dotted %1, dashed %2").arg(dotted).arg(dashed)));
    QCOMPARE(countInColumn(shown, 180, magenta), dotted);

    const QVector<QVector<quint64>> emitted = pressDelete(*detector);
    QCOMPARE(emitted.size(), 1);
    QCOMPARE(emitted.first(), QVector<quint64>{300});
    QCOMPARE(countInColumn(picture(*detector), 150, magenta), 0);
}

// Position 100 falls in column 50. While a correlation is shown no marker is drawn in any column
// and a band over the whole picture selects nothing; the next setBlock leaves Correlation and the
// marker is drawn again.
void TestDetector::correlationModeHidesMarkers()
{
    detector->setBlock(&block, 48000);
    detector->setMarkers(markerList({100}));
    QVERIFY(countInColumn(picture(*detector), 50, blue) > 0);

    const QVector<float> correlation(block.size() + 40, 1.0f);
    detector->showCorrelation(&correlation);
    const QImage shown = picture(*detector);
    for (int x = 0; x < plotWidth; ++x)
        QCOMPARE(countInColumn(shown, x, blue), 0);
    dragBand(*detector, QPoint(0, 10), QPoint(plotWidth - 1, 60));
    QVERIFY(pressDelete(*detector).isEmpty());

    // The next block leaves Correlation, and the markers show again.
    detector->setBlock(&block, 48000);
    QVERIFY(countInColumn(picture(*detector), 50, blue) > 0);
}

// 200 samples, one per column: every sample has the largest magnitude, so each column lights only
// row 0, in the densest colour, and rows 1 to 119 stay black.
void TestDetector::constantAmplitudeOnTopRow()
{
    const SampleBlock steady = tone(plotWidth, 3.0f, 0.037);
    detector->setBlock(&steady, 48000);
    modeAction(*detector, DetectorMode::Amplitude)->trigger();

    const QImage shown = picture(*detector);
    QCOMPARE(countInRow(shown, 0, densest), plotWidth);
    for (int y = 1; y < plotHeight; ++y)
        QCOMPARE(countInRow(shown, y, black), plotWidth);
}

// A block of one sample in Frequency mode lights exactly one pixel, in column 0 on the centre row
// 60.
void TestDetector::singleSampleFrequencyOnCentreRow()
{
    const SampleBlock one{{0.5f, -0.25f}};
    detector->setBlock(&one, 48000);
    modeAction(*detector, DetectorMode::Frequency)->trigger();

    const QImage shown = picture(*detector);
    QCOMPARE(shown.pixel(0, plotHeight / 2), densest);
    int lit = 0;
    for (int y = 0; y < plotHeight; ++y)
        lit += plotWidth - countInRow(shown, y, black);
    QCOMPARE(lit, 1);
}

// 200 values, one per column. Column 70 holds 8.0 against 0.5 elsewhere and is the only pixel lit
// on row 0; rows 61 to 119 stay black.
void TestDetector::correlationFillsUpperHalf()
{
    // One strong lag among small ones: its column reaches the top row, nothing goes below centre.
    QVector<float> correlation(plotWidth, 0.5f);
    correlation[70] = 8.0f;
    detector->setBlock(&block, 48000);
    detector->showCorrelation(&correlation);

    const QImage shown = picture(*detector);
    QVERIFY(shown.pixel(70, 0) != black);
    QCOMPARE(countInRow(shown, 0, black), plotWidth - 1);
    for (int y = plotHeight / 2 + 1; y < plotHeight; ++y)
        QCOMPARE(countInRow(shown, y, black), plotWidth);

    // The picture holds a copy: replacing the owner's trace changes nothing until a redraw.
    correlation.fill(0.0f);
    QCOMPARE(picture(*detector), shown);
}

void TestDetector::gridOnlyAddsItsLines()
{
    detector->setBlock(&block, 48000);
    const QImage plain = picture(*detector);
    detector->setShowGrid(true);
    const QImage gridded = picture(*detector);

    QSet<int> rows, columns;
    // Expected grid rows are at eighths of the height, 15 to 105, and columns at tenths of the
    // width, 20 to 180.
    for (int k = 1; k <= 7; ++k)
        rows.insert(static_cast<int>(plotHeight * (k * 0.125)));
    for (int k = 1; k <= 9; ++k)
        columns.insert(static_cast<int>(plotWidth * (k * 0.1)));

    int changed = 0;
    for (int y = 0; y < plotHeight; ++y) {
        for (int x = 0; x < plotWidth; ++x) {
            // Every pixel the grid changes must lie on one of those lines and be white; more than
            // 100 must change, and turning the grid off must give back the plain picture exactly.
            if (plain.pixel(x, y) == gridded.pixel(x, y))
                continue;
            ++changed;
            QVERIFY2(rows.contains(y) || columns.contains(x), qPrintable(QString("%1,%2").arg(x).arg(y)));
            QCOMPARE(gridded.pixel(x, y), QColor(Qt::white).rgb());
        }
    }
    QVERIFY(changed > 100);

    detector->setShowGrid(false);
    QCOMPARE(picture(*detector), plain);
}

void TestDetector::rubberBandIsFilledWhileDragging()
{
    // All-zero samples sit on the centre row 60, so rows 10 to 40 of the band are black apart from
    // the band itself.
    const SampleBlock silent(plotWidth, Complex32f{0.0f, 0.0f});  // all on the centre row
    detector->setBlock(&silent, 48000);
    // The widget gets an Enter before the press, as a real pointer would give it.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(detector, &enter);

    QTest::mousePress(detector, Qt::LeftButton, {}, QPoint(100, 10));
    const QPoint corner(150, 40);
    // The button is held but not released, so the band is still being dragged when the picture is
    // grabbed.
    QMouseEvent move(QEvent::MouseMove, corner, detector->mapToGlobal(corner), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(detector, &move);

    // Inside the band from (100,10) to (150,40) the fill has no red and some blue, and green near
    // 100 over the black background; pixels just left of it and just below it stay black.
    const QImage dragging = picture(*detector);
    const QColor inside = dragging.pixelColor(120, 25);
    QCOMPARE(inside.red(), 0);
    QVERIFY(inside.green() > 80 && inside.green() < 120);  // 100/255 of full green over black
    QVERIFY(inside.blue() > 0);
    QCOMPARE(dragging.pixel(90, 25), black);
    QCOMPARE(dragging.pixel(120, 50), black);

    // Released, the band is gone.
    QTest::mouseRelease(detector, Qt::LeftButton, {}, corner);
    QCOMPARE(picture(*detector).pixel(120, 25), black);
}

QTEST_MAIN(TestDetector)
#include "test_detector.moc"
