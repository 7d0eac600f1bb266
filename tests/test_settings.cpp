// Settings kept in Tarvix.ini between runs, and the view switches of the View menu.
#include "mainwindow.h"
#include "userprompts.h"
#include "windowtestmain.h"

#include <QDockWidget>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

// Checks the settings file and the View menu switches. init deletes the settings file before every
// slot, so each slot begins as a first start unless it writes keys beforehand.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstStartDefaults();
    void everyKeyRoundTrips();
    void viewChoicesRoundTrip();
    void unreadableViewChoicesKeepTheFirstStart();
    void unreadableRateReadsAsZero();
    void lastOpenedFileSetsNextStart();
    void titleSwitchKeepsOneTitleWidget();
    void gridSwitchReachesEveryView();
    void fullScreenSwitch();
    void aboutBox();

private:
    QString iniPath() const;
    QVariantMap readIni() const;
    // Finds an action by its visible text with & mnemonics removed; the first match wins, and
    // nullptr means no entry has that text.
    static QAction *menuEntry(QMenu *menu, const QString &text);
    // Shared by the first-start test and the tests that store unreadable values, which must give
    // the same views.
    static void checkFirstStartViews(const MainWindow &window);
};

QAction *TestSettings::menuEntry(QMenu *menu, const QString &text)
{
    // action text keeps its & mnemonic markers, so "&Log" only matches "Log" once they are
    // stripped.
    for (QAction *action : menu->actions())
        if (action->text().remove(QLatin1Char('&')) == text)
            return action;
    return nullptr;
}

// The views as a first start shows them.
void TestSettings::checkFirstStartViews(const MainWindow &window)
{
    const Ui_MainWindow &ui = window.form();
    // First start: Log and auto contrast are off, the detector shows Phase, brightness is 0, zoom
    // is off, rulers are on and the brightness switch is off.
    QVERIFY(!ui.sonogramWidget->frameSettings().logMode);
    QVERIFY(!menuEntry(ui.sonogramWidget->menu(), QStringLiteral("Log"))->isChecked());
    QVERIFY(!ui.sonogramWidget->autoContrast());
    QCOMPARE(ui.detectorWidget->currentMode(), DetectorMode::Phase);
    QVERIFY(menuEntry(ui.detectorWidget->modeMenu, QStringLiteral("Phase"))->isChecked());
    QCOMPARE(ui.brightSlider->value(), 0);
    QVERIFY(!ui.actionZoom->isChecked());
    QVERIFY(window.rulersAction()->isChecked());
    QVERIFY(!window.brightnessAction()->isChecked());
}

QString TestSettings::iniPath() const
{
    // Test mode, enabled in initTestCase, makes AppLocalDataLocation a test folder, so this path
    // never touches the user's own settings.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Tarvix.ini");
}

QVariantMap TestSettings::readIni() const
{
    // allKeys gives grouped keys as "Group/Key", the same form the tests compare against.
    QSettings ini(iniPath(), QSettings::IniFormat);
    QVariantMap values;
    for (const QString &key : ini.allKeys())
        values.insert(key, ini.value(key));
    return values;
}

void TestSettings::initTestCase()
{
    // Must run before anything asks for a path, so that init and every window use the test
    // location.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSettings::init()
{
    // A file left from an earlier slot would otherwise be read as saved settings.
    QFile::remove(iniPath());
}

void TestSettings::firstStartDefaults()
{
    QVERIFY(!QFile::exists(iniPath()));
    {
        // The window lives in its own scope, so by the time the file is read below it has been
        // both closed and destroyed, whichever of the two writes the settings.
        MainWindow window;
        const Ui_MainWindow &ui = window.form();
        QVERIFY(!ui.actionHideTitle->isChecked());
        QVERIFY(!ui.actionShowGrid->isChecked());
        QVERIFY(!ui.actionZoom->isChecked());
        // 11025 is the rate a first start uses.
        QCOMPARE(window.currentSampleRate(), qint64(11025));
        QCOMPARE(window.currentPreambleFile(), QString());
        // The docks start without their title bars: each carries an empty title widget.
        const QList<QDockWidget *> docks = window.findChildren<QDockWidget *>();
        QVERIFY(!docks.isEmpty());
        for (QDockWidget *dock : docks)
            QVERIFY(dock->titleBarWidget() != nullptr);
        checkFirstStartViews(window);
        window.show();
        window.close();
    }
    const QVariantMap saved = readIni();
    QCOMPARE(saved.value(QStringLiteral("Window/Title")).toBool(), false);
    // The recent-file folder starts as the application's own folder.
    QCOMPARE(saved.value(QStringLiteral("Path/RecentFilePath")).toString(), QCoreApplication::applicationDirPath());
    QCOMPARE(saved.value(QStringLiteral("Path/PreamFilePath")).toString(), QString());
    // The INI file stores the rate as text, so it is compared as the string "11025".
    QCOMPARE(saved.value(QStringLiteral("Sett/DefSampleRate")).toString(), QStringLiteral("11025"));
    QCOMPARE(saved.value(QStringLiteral("Sett/ShowGrid")).toBool(), false);
    QCOMPARE(saved.value(QStringLiteral("Sett/ZoomAll")).toBool(), false);
    QCOMPARE(saved.value(QStringLiteral("View/ColourMap")).toString(), QStringLiteral("classic"));
    // Geometry and dock state are saved on every run, including the first.
    QVERIFY(saved.contains(QStringLiteral("Window/Geometry")));
    QVERIFY(saved.contains(QStringLiteral("Window/State")));
}

void TestSettings::everyKeyRoundTrips()
{
    const QRect geometry(30, 40, 900, 600);
    {
        // The scoped QSettings writes its values when destroyed, before the window reads the file.
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Window/Geometry"), geometry);
        ini.setValue(QStringLiteral("Window/Title"), true);
        ini.setValue(QStringLiteral("Path/RecentFilePath"), QStringLiteral("/data/recordings"));
        ini.setValue(QStringLiteral("Path/PreamFilePath"), QStringLiteral("/data/preambles/p.pre"));
        // Written as a 64-bit integer but stored as text, so it reads back as the string "48000".
        ini.setValue(QStringLiteral("Sett/DefSampleRate"), qint64(48000));
        ini.setValue(QStringLiteral("Sett/ShowGrid"), true);
        ini.setValue(QStringLiteral("Sett/ZoomAll"), true);
    }
    {
        MainWindow window;
        const Ui_MainWindow &ui = window.form();
        QCOMPARE(window.geometry(), geometry);
        // Title on means standard dock title bars: no dock keeps a custom title widget.
        QVERIFY(ui.actionHideTitle->isChecked());
        for (QDockWidget *dock : window.findChildren<QDockWidget *>())
            QCOMPARE(dock->titleBarWidget(), nullptr);
        QVERIFY(ui.actionShowGrid->isChecked());
        QVERIFY(ui.actionZoom->isChecked());
        QCOMPARE(window.currentSampleRate(), qint64(48000));
        QCOMPARE(window.currentPreambleFile(), QStringLiteral("/data/preambles/p.pre"));

        // Move a dock so that the stored dock layout differs from the form's.
        QCOMPARE(window.dockWidgetArea(ui.dockWidget2) == Qt::LeftDockWidgetArea, false);
        window.addDockWidget(Qt::LeftDockWidgetArea, ui.dockWidget2);
        window.show();
        window.close();
    }
    const QVariantMap saved = readIni();
    QCOMPARE(saved.value(QStringLiteral("Window/Geometry")).toRect(), geometry);
    QCOMPARE(saved.value(QStringLiteral("Window/Title")).toBool(), true);
    QCOMPARE(saved.value(QStringLiteral("Path/RecentFilePath")).toString(), QStringLiteral("/data/recordings"));
    QCOMPARE(saved.value(QStringLiteral("Path/PreamFilePath")).toString(), QStringLiteral("/data/preambles/p.pre"));
    QCOMPARE(saved.value(QStringLiteral("Sett/DefSampleRate")).toString(), QStringLiteral("48000"));
    QCOMPARE(saved.value(QStringLiteral("Sett/ShowGrid")).toBool(), true);
    QCOMPARE(saved.value(QStringLiteral("Sett/ZoomAll")).toBool(), true);

    // A third window proves that the moved dock and the geometry come back from the file and not
    // from the form.
    MainWindow again;
    QCOMPARE(again.dockWidgetArea(again.form().dockWidget2), Qt::LeftDockWidgetArea);
    QCOMPARE(again.geometry(), geometry);
}

// Log, the detector mode, the brightness level and the View switches come back as they were left,
// Log reaching the spectrum and the frame data as the menu's Log does.
void TestSettings::viewChoicesRoundTrip()
{
    {
        MainWindow window;
        const Ui_MainWindow &ui = window.form();
        // Log and auto contrast are toggled on from their defaults, the detector is switched to
        // Frequency, and brightness is set to −35.
        menuEntry(ui.sonogramWidget->menu(), QStringLiteral("Log"))->trigger();
        menuEntry(ui.sonogramWidget->menu(), QStringLiteral("Auto contrast"))->trigger();
        menuEntry(ui.detectorWidget->modeMenu, QStringLiteral("Frequency"))->trigger();
        ui.brightSlider->setValue(-35);
        // Zoom and the brightness switch are toggled on, and rulers, which start on, are toggled
        // off.
        ui.actionZoom->trigger();
        window.rulersAction()->trigger();
        window.brightnessAction()->trigger();
        window.show();
        window.close();
    }
    const QVariantMap saved = readIni();
    // FFTLog, DetectorMode and BrightLevel hold the choices; the detector mode is stored as its
    // integer value.
    QCOMPARE(saved.value(QStringLiteral("Sett/FFTLog")).toBool(), true);
    QCOMPARE(saved.value(QStringLiteral("Sett/DetectorMode")).toInt(), int(DetectorMode::Frequency));
    QCOMPARE(saved.value(QStringLiteral("Sett/BrightLevel")).toInt(), -35);

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("rec.sgn"));
    QFile file(recording);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 8192 samples of 4 bytes each, every byte 1.
    file.write(QByteArray(8192 * 4, '\1'));
    file.close();

    MainWindow again;
    const Ui_MainWindow &ui = again.form();
    QVERIFY(ui.sonogramWidget->frameSettings().logMode);
    QVERIFY(menuEntry(ui.sonogramWidget->menu(), QStringLiteral("Log"))->isChecked());
    QVERIFY(ui.sonogramWidget->autoContrast());
    QCOMPARE(ui.detectorWidget->currentMode(), DetectorMode::Frequency);
    QVERIFY(menuEntry(ui.detectorWidget->modeMenu, QStringLiteral("Frequency"))->isChecked());
    QCOMPARE(ui.brightSlider->value(), -35);
    QVERIFY(ui.actionZoom->isChecked());
    QVERIFY(!again.rulersAction()->isChecked());
    QVERIFY(again.brightnessAction()->isChecked());
    // The frame data of a block is in dB, as with Log chosen in the menu: the constant 257 + 257i
    // (bytes of 1) gives 20·log10 of its DC magnitude in the middle bin.
    again.openSignalFile(recording, 8000);
    const QVector<float> &frames = again.currentFrameData();
    QVERIFY(!frames.isEmpty());
    // Exact float equality: 257·√2 ≈ 363.45, and 20·log10 of that ≈ 51.21 dB.
    QCOMPARE(frames[256], float(20.0 * std::log10(257.0 * std::sqrt(2.0))));
}

void TestSettings::unreadableViewChoicesKeepTheFirstStart()
{
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        // Each stored value must be rejected: a non-boolean string for Log, the Correlation mode
        // and a level of 5000. The window must keep first-start views, not partial values.
        ini.setValue(QStringLiteral("Sett/FFTLog"), QStringLiteral("garbage"));
        ini.setValue(QStringLiteral("Sett/DetectorMode"), int(DetectorMode::Correlation));
        ini.setValue(QStringLiteral("Sett/BrightLevel"), 5000);
    }
    MainWindow window;
    checkFirstStartViews(window);
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        // Second round: text where numbers are expected for the mode and the level.
        ini.setValue(QStringLiteral("Sett/DetectorMode"), QStringLiteral("Amplitude"));
        ini.setValue(QStringLiteral("Sett/BrightLevel"), QStringLiteral("bright"));
    }
    MainWindow again;
    checkFirstStartViews(again);
}

// Unlike the view choices, an unreadable rate does not fall back to 11025; it reads as 0.
void TestSettings::unreadableRateReadsAsZero()
{
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Sett/DefSampleRate"), QStringLiteral("fast"));
    }
    MainWindow window;
    QCOMPARE(window.currentSampleRate(), qint64(0));
}

void TestSettings::lastOpenedFileSetsNextStart()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("rec.sgn"));
    QFile file(recording);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4000, '\0'));
    file.close();
    {
        MainWindow window;
        // Opening a file with a rate makes the next start use that rate and begin the open dialog
        // in the file's folder.
        window.openSignalFile(recording, 48000);
        window.show();
        window.close();
    }
    MainWindow next;
    QCOMPARE(next.currentSampleRate(), qint64(48000));
    QString startFolder;
    // Replaces the open dialog: it records the folder it was offered and returns an empty name, so
    // nothing opens and nothing waits for a user.
    UserPrompts::setOpenFileHandler([&](QWidget *, const QString &, const QString &folder, const QString &) {
        startFolder = folder;
        return QString();
    });
    next.form().actionOpen->trigger();
    // Restores the normal prompts so later slots are not affected by this handler.
    UserPrompts::resetHandlers();
    // Canonical paths are compared, so a symbolic link in the temporary path does not cause a
    // mismatch.
    QCOMPARE(QDir(startFolder).canonicalPath(), QDir(dir.path()).canonicalPath());
}

void TestSettings::titleSwitchKeepsOneTitleWidget()
{
    MainWindow window;
    const Ui_MainWindow &ui = window.form();
    // Counts direct children that are exactly QWidget, skipping the dock's content; such children
    // are the empty title widgets, and more than one would mean old ones were left behind.
    auto plainChildren = [](QDockWidget *dock) {
        int count = 0;
        for (QWidget *child : dock->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            count += child != dock->widget() && child->metaObject() == &QWidget::staticMetaObject ? 1 : 0;
        return count;
    };
    // Five on/off rounds, so title widgets that pile up on repeated toggling would show.
    for (int round = 0; round < 5; ++round) {
        ui.actionHideTitle->trigger();  // on: standard titles
        for (QDockWidget *dock : window.findChildren<QDockWidget *>()) {
            QCOMPARE(dock->titleBarWidget(), nullptr);
            QVERIFY(!dock->features().testFlag(QDockWidget::DockWidgetVerticalTitleBar));
        }
        ui.actionHideTitle->trigger();  // off: an empty title widget
        for (QDockWidget *dock : window.findChildren<QDockWidget *>()) {
            QVERIFY(dock->titleBarWidget() != nullptr);
            QVERIFY(plainChildren(dock) <= 1);
        }
    }
    window.show();
    window.close();
    // Ten toggles from off end at off, so the saved Title is false.
    QCOMPARE(readIni().value(QStringLiteral("Window/Title")).toBool(), false);
}

void TestSettings::gridSwitchReachesEveryView()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("rec.sgn"));
    QFile file(recording);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(40000, '\0'));
    file.close();

    MainWindow window;
    // A large window that is actually exposed lets each view paint real content for grab.
    window.resize(1200, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openSignalFile(recording, 48000);
    const Ui_MainWindow &ui = window.form();
    const QList<QWidget *> views{ui.sonogramWidget, ui.spectrWidget, ui.detectorWidget, ui.phasePlanWidget};
    QVector<QImage> without;
    for (QWidget *view : views)
        without.append(view->grab().toImage());

    // Turning the grid on must change every view's image, and turning it off must restore each one
    // pixel for pixel; the view's object name labels a failure.
    ui.actionShowGrid->trigger();
    for (int k = 0; k < views.size(); ++k)
        QVERIFY2(views.at(k)->grab().toImage() != without.at(k), qPrintable(views.at(k)->objectName()));
    ui.actionShowGrid->trigger();
    for (int k = 0; k < views.size(); ++k)
        QVERIFY2(views.at(k)->grab().toImage() == without.at(k), qPrintable(views.at(k)->objectName()));
}

void TestSettings::fullScreenSwitch()
{
    MainWindow window;
    window.show();
    QShortcut *f11 = nullptr;
    // Looks for the F11 shortcut among the window's children; if several match, the last one found
    // is used.
    for (QShortcut *shortcut : window.findChildren<QShortcut *>())
        if (shortcut->key() == QKeySequence(Qt::Key_F11))
            f11 = shortcut;
    QVERIFY(f11);
    // Emitting activated directly toggles full screen without a key event, so window focus does
    // not matter.
    emit f11->activated();
    QVERIFY(window.isFullScreen());
    emit f11->activated();
    QVERIFY(!window.isFullScreen());
}

void TestSettings::aboutBox()
{
    MainWindow window;
    window.show();
    QString title;
    QString text;
    // trigger below blocks in the message box's own event loop; this zero-delay timer runs inside
    // that loop, reads the box and accepts it so trigger returns. If no modal box appears, title
    // stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    window.form().actionAbout->trigger();
    QCOMPARE(title, QStringLiteral("Tarvix"));
    // The about text has four lines separated by <br>: name, developers, website and version.
    const QStringList lines = text.split(QStringLiteral("<br>"));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("Tarvix Spectrum Analyzer"));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("<b>Developers:</b> <a href=\"mailto:")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("<b>Website:</b> <a href=\"http")));
    // The version line carries the compiler's build date and the CPU architecture of the build.
    // The pattern below fixes the date format: a three-letter month, a day padded with a space,
    // then a four-digit year.
    QCOMPARE(lines.at(3), QStringLiteral("Version of %1, %2").arg(QStringLiteral(__DATE__), QSysInfo::buildCpuArchitecture()));
    QVERIFY(QRegularExpression(QStringLiteral("^Version of [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}, \\S+$")).match(lines.at(3)).hasMatch());
}

TARVIX_WINDOW_TEST_MAIN(TestSettings)
#include "test_settings.moc"
