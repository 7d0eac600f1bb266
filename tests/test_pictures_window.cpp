// The window's picture switches: rulers (on by default, kept), the brightness frame (off by
// default, kept, re-levels at once while shown), auto contrast kept, rulers reading from the
// block's place in the recording, and a first start whose docks are usable.
#include "colourmap.h"
#include "demolayout.h"
#include "druler.h"
#include "fieldrecordings.h"
#include "mainwindow.h"
#include "windowtestmain.h"

#include <QDockWidget>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <QtTest>

class TestPicturesWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstStartSharesTheHeight();
    void rulersSwitchAndSetting();
    void brightnessFrameSwitchAndSetting();
    void rulersReadTheRecordingTime();
    void frequencyRulersAreAbsoluteWithACaptureCentre();
    void colourMapMenuPictureAndSetting();

private:
    QString iniPath() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Tarvix.ini");
    }
    static QString demo() { return QStringLiteral(TARVIX_DEMO_DIR "/demo.sgn"); }
};

void TestPicturesWindow::init()
{
    QFile::remove(iniPath());
}

void TestPicturesWindow::firstStartSharesTheHeight()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Ui_MainWindow &ui = window.form();
    QCOMPARE(window.size(), QSize(1065, 715));  // the form's size stays
    QVERIFY2(ui.detectorWidget->height() >= 120, qPrintable(QString::number(ui.detectorWidget->height())));
    QVERIFY(ui.phasePlanWidget->height() >= 120);
    QVERIFY(ui.spectrWidget->height() >= 130);
    QVERIFY(ui.sonogramWidget->height() >= 120);
    // The detector gets the wider share of the bottom.
    QVERIFY(ui.detectorWidget->width() > ui.phasePlanWidget->width());
}

void TestPicturesWindow::rulersSwitchAndSetting()
{
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.rulersAction()->isChecked());
        QCOMPARE(window.currentRulers().size(), 5);
        for (DRuler *ruler : window.currentRulers())
            QVERIFY(ruler->isVisible());
        const int wide = window.form().sonogramWidget->width();
        window.rulersAction()->trigger();
        for (DRuler *ruler : window.currentRulers())
            QVERIFY(!ruler->isVisible());
        // Hidden rulers give their room back to the plot.
        QTRY_VERIFY2(window.form().sonogramWidget->width() > wide, qPrintable(QString("%1 %2 %3").arg(wide).arg(window.form().sonogramWidget->width()).arg(window.form().sonogramWidget->x())));
        window.close();
    }
    QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("View/Rulers")).toBool(), false);
    MainWindow again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QVERIFY(!again.rulersAction()->isChecked());
    for (DRuler *ruler : again.currentRulers())
        QVERIFY(!ruler->isVisible());
}

void TestPicturesWindow::brightnessFrameSwitchAndSetting()
{
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Ui_MainWindow &ui = window.form();
        QVERIFY(!window.brightnessAction()->isChecked());
        QVERIFY(ui.brightFrame->isHidden());
        window.openSignalFile(demo(), DemoLayout::SampleRate);
        const QImage before = ui.sonogramWidget->plotPicture();

        // Hidden, the slider keeps its deferred effect.
        ui.brightSlider->setValue(-100);
        QCOMPARE(ui.sonogramWidget->plotPicture(), before);
        ui.brightSlider->setValue(0);

        window.brightnessAction()->trigger();
        QVERIFY(ui.brightFrame->isVisible());
        QVERIFY(ui.labelBright->isVisible());
        QCOMPARE(ui.brightFrame->parentWidget(), window.statusBar());
        // Shown, it re-levels at once: the whole ramp is darker.
        ui.brightSlider->setValue(-100);
        QVERIFY(ui.sonogramWidget->plotPicture() != before);
        ui.sonogramWidget->setAutoContrast(true);
        window.close();
    }
    const QSettings ini(iniPath(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("View/Brightness")).toBool(), true);
    QCOMPARE(ini.value(QStringLiteral("View/AutoContrast")).toBool(), true);
    MainWindow again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QVERIFY(again.brightnessAction()->isChecked());
    QVERIFY(again.form().brightFrame->isVisible());
    QVERIFY(again.form().sonogramWidget->autoContrast());
}

void TestPicturesWindow::rulersReadTheRecordingTime()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Ui_MainWindow &ui = window.form();
    window.openSignalFile(demo(), DemoLayout::SampleRate);
    ui.nextBlockToolButton->click();
    const qint64 first = window.currentFirstSample();
    QVERIFY(first > 0);
    DRuler *sonoTime = window.currentRulers().at(1);
    DRuler *detectorTime = window.currentRulers().at(4);
    QCOMPARE(sonoTime->offset(), double(first) / DemoLayout::SampleRate);
    QCOMPARE(detectorTime->offset(), double(first) / DemoLayout::SampleRate);
    // The top row of the sonogram reads the block's start, as the T read-out would.
    const RulerTicks ticks = sonoTime->currentTicks();
    QVERIFY(!ticks.ticks.isEmpty());
    QVERIFY(ticks.ticks.first().value >= double(first) / DemoLayout::SampleRate - 1e-9);
    // Without a known capture centre the frequencies stay relative: 0 at the band's middle.
    DRuler *sonoFrequency = window.currentRulers().at(0);
    QCOMPARE(sonoFrequency->offset(), 0.0);
}

// A SigMF recording names its capture centre: both frequency rulers read centre + Fc + the
// offset within the band, and the band's middle (0 Hz of the shifted block) is centre + Fc.
void TestPicturesWindow::frequencyRulersAreAbsoluteWithACaptureCentre()
{
    using namespace fieldrecordings;
    QTemporaryDir dir;
    QVERIFY(writeFieldRecordings(dir.path()));
    FieldRecording capture;
    for (const FieldRecording &r : fieldRecordings())
        if (r.fileName == QStringLiteral("capture_ci16_le.sigmf-meta"))
            capture = r;
    QVERIFY(std::isfinite(capture.centerFrequency));

    MainWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Ui_MainWindow &ui = window.form();
    window.openSignalFile(dir.filePath(capture.fileName), 0);
    QCOMPARE(window.currentSampleRate(), capture.sampleRate);
    const double fc = 6000.0;  // so that centre + Fc is a round tick
    ui.spinBoxCFreq->setValue(fc);
    QTest::qWait(50);
    const double middle = capture.centerFrequency + fc;
    const double half = capture.sampleRate / 2.0;

    DRuler *sonoFrequency = window.currentRulers().at(0);
    QCOMPARE(sonoFrequency->offset(), middle);
    const QVector<DRuler *> rulers = window.currentRulers();
    const auto spectrumRuler = std::find_if(rulers.begin(), rulers.end(), [&](DRuler *r) {
        return r != sonoFrequency && r->offset() == middle;
    });
    QVERIFY2(spectrumRuler != rulers.end(), "the spectrum's frequency ruler reads the same");

    const RulerTicks ticks = sonoFrequency->currentTicks();
    QVERIFY(ticks.ticks.size() >= 3);
    QCOMPARE(ticks.unit, QStringLiteral("kHz"));
    bool sawMiddle = false;
    for (const RulerTick &tick : ticks.ticks) {
        QVERIFY2(tick.value >= middle - half - 1e-6 && tick.value <= middle + half + 1e-6,
                 qPrintable(QString::number(tick.value, 'f', 1)));
        // The label is the absolute value in kHz: thousands of kHz, not a few dozen.
        QVERIFY2(std::fabs(tick.label.toDouble() * 1e3 - tick.value) < 1e-3 * ticks.step + 1e-6,
                 qPrintable(tick.label));
        if (std::fabs(tick.value - middle) > 1e-6)
            continue;
        sawMiddle = true;
        // That tick stands over the sonogram's middle column: bin W/2 (zoom off), 0 Hz.
        const int middleColumn = ui.sonogramWidget->frameSettings().windowSize / 2;
        const int plotX = ui.sonogramWidget->mapTo(&window, QPoint(middleColumn, 0)).x();
        const int rulerX = sonoFrequency->mapTo(&window, QPoint(int(std::floor(tick.pixel)), 0)).x();
        QVERIFY2(std::abs(plotX - rulerX) <= 1, qPrintable(QStringLiteral("%1 against %2").arg(rulerX).arg(plotX)));
    }
    QVERIFY(sawMiddle);
}

// View → Colour Map: the classic green first and in force at a fresh start; a choice repaints
// the sonogram and the density pictures in the map's colours, and is kept for the next start.
void TestPicturesWindow::colourMapMenuPictureAndSetting()
{
    const QColor chart(0x96, 0xbe, 0x00);
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Ui_MainWindow &ui = window.form();
        QMenu *menu = window.colourMapMenuShown();
        QVERIFY(menu);
        QVERIFY(ui.menuSettings->actions().contains(menu->menuAction()));
        const QList<QAction *> entries = menu->actions();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.first()->text(), QStringLiteral("Classic green"));
        QVERIFY(entries.first()->isChecked());
        QCOMPARE(ui.sonogramWidget->colourMap(), ColourMap::Classic);
        QCOMPARE(ui.sonogramWidget->colorPalette(), buildColorRamp(Qt::black, chart));

        window.openSignalFile(demo(), DemoLayout::SampleRate);
        const QImage sonoBefore = ui.sonogramWidget->plotPicture();
        const QImage detectorBefore = ui.detectorWidget->grab().toImage();
        entries[1]->trigger();  // Viridis
        QVERIFY(entries[1]->isChecked() && !entries.first()->isChecked());
        const QImage sono = ui.sonogramWidget->plotPicture();
        QVERIFY(sono != sonoBefore);
        // The frames are painted in the map's colours; only the background beyond them is not.
        const QVector<QRgb> viridis = colourMapPalette(ColourMap::Viridis, Qt::black, chart);
        int inMap = 0;
        int sampled = 0;
        for (int y = 0; y < sono.height(); y += 7) {
            for (int x = 0; x < sono.width(); x += 5) {
                const QRgb pixel = sono.pixel(x, y) | 0xFF000000u;
                QVERIFY(viridis.contains(pixel) || pixel == qRgb(0, 0, 0));
                inMap += viridis.contains(pixel);
                ++sampled;
            }
        }
        QVERIFY2(inMap > sampled / 4, qPrintable(QString("%1 of %2").arg(inMap).arg(sampled)));
        QCOMPARE(ui.detectorWidget->shownDensityPalette(), densityPaletteOf(ColourMap::Viridis));
        QCOMPARE(ui.phasePlanWidget->shownDensityPalette(), densityPaletteOf(ColourMap::Viridis));
        QVERIFY(ui.detectorWidget->grab().toImage() != detectorBefore);
        window.close();
    }
    QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("View/ColourMap")).toString(),
             QStringLiteral("viridis"));
    {
        MainWindow again;
        QCOMPARE(again.form().sonogramWidget->colourMap(), ColourMap::Viridis);
        QVERIFY(again.colourMapMenuShown()->actions()[1]->isChecked());
    }
    // A word no map has keeps the classic green.
    QSettings(iniPath(), QSettings::IniFormat).setValue(QStringLiteral("View/ColourMap"), QStringLiteral("rainbow"));
    MainWindow odd;
    QCOMPARE(odd.form().sonogramWidget->colourMap(), ColourMap::Classic);
    QVERIFY(odd.colourMapMenuShown()->actions().first()->isChecked());
}

TARVIX_WINDOW_TEST_MAIN(TestPicturesWindow)
#include "test_pictures_window.moc"
