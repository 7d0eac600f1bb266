/*
 * Keeps the window layout, paths, preamble search settings, sample rate and view switches in a
 * per-user INI file. loadSettings restores them at start, and closeEvent calls saveSettings on
 * every close. loadViewModes applies Log, the detector mode and the brightness later, by
 * triggering the views' own actions. The menu slots keep the flags titleVisible, showGrid and
 * zoomAll, which saveSettings writes back, so a flag and its widgets must change together.
 */
#include "mainwindow.h"

#include "windowgeometry.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <memory>

namespace {

// Tarvix.ini in the per-user application-data folder.
std::unique_ptr<QSettings> openSettings()
{
    // setPath is process-wide and takes effect only for settings built after it, so every opening
    // first points user-scope INI files at the writable per-user data folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarvix"));
}

} // namespace

void MainWindow::loadSettings()
{
    const auto settings = openSettings();
    if (settings->contains(QStringLiteral("Window/Geometry"))) {
        QList<QRect> areas;
        for (const QScreen *screen : QGuiApplication::screens())
            areas.append(screen->availableGeometry());
        // A stored geometry that restorableGeometry turns down against the screens' available
        // areas leaves the window where the toolkit put it.
        const std::optional<QRect> restored =
            restorableGeometry(settings->value(QStringLiteral("Window/Geometry")).toRect(), areas);
        if (restored)
            setGeometry(*restored);
    }
    if (settings->contains(QStringLiteral("Window/State")))
        restoreState(settings->value(QStringLiteral("Window/State")).toByteArray(), 0);
    else
        shareDockHeights();

    titleVisible = settings->value(QStringLiteral("Window/Title"), false).toBool();
    applyDockTitles(titleVisible);
    // setChecked does not emit triggered, so the titles were applied directly just above; this
    // line only syncs the check mark.
    ui.actionHideTitle->setChecked(titleVisible);

    recentFilePath = settings->value(QStringLiteral("Path/RecentFilePath"), QCoreApplication::applicationDirPath()).toString();
    session->setPreambleFile(settings->value(QStringLiteral("Path/PreamFilePath"), QString()).toString());
    PreambleSearchSettings search;
    bool thresholdRead = false;
    const double threshold = settings->value(QStringLiteral("Search/Threshold")).toDouble(&thresholdRead);
    // A hand-edited value outside the dialog's range falls back to the default.
    if (thresholdRead && threshold >= 0.1 && threshold <= 1.0)
        search.threshold = float(threshold);
    search.frequencyTolerance = settings->value(QStringLiteral("Search/FrequencyTolerance"), false).toBool();
    session->setPreambleSettings(search);
    // A stored non-number reads as 0, which formatMilliseconds turns into an empty text.
    sampleRate = settings->value(QStringLiteral("Sett/DefSampleRate"), QStringLiteral("11025")).toUInt();

    showGrid = settings->value(QStringLiteral("Sett/ShowGrid"), false).toBool();
    // The slot is called directly because setChecked below does not trigger it.
    on_actionShowGrid_triggered(showGrid);
    ui.actionShowGrid->setChecked(showGrid);

    const bool zoom = settings->value(QStringLiteral("Sett/ZoomAll"), false).toBool();
    // Both views get the zoom, as the menu slot does; 1 zooms all and 0 does not.
    ui.spectrWidget->zoomChange(zoom ? 1 : 0);
    ui.sonogramWidget->zoomChange(zoom ? 1 : 0);
    zoomAll = zoom;
    ui.actionZoom->setChecked(zoomAll);
    loadPictureSettings(*settings);
}

void MainWindow::saveSettings()
{
    const auto settings = openSettings();
    settings->setValue(QStringLiteral("Window/Geometry"), geometry());
    settings->setValue(QStringLiteral("Window/State"), saveState(0));
    settings->setValue(QStringLiteral("Window/Title"), titleVisible);
    settings->setValue(QStringLiteral("Path/RecentFilePath"), recentFilePath);
    settings->setValue(QStringLiteral("Path/PreamFilePath"), session->preambleFile());
    settings->setValue(QStringLiteral("Search/Threshold"), double(session->preambleSettings().threshold));
    settings->setValue(QStringLiteral("Search/FrequencyTolerance"), session->preambleSettings().frequencyTolerance);
    settings->setValue(QStringLiteral("Sett/DefSampleRate"), static_cast<qint64>(sampleRate));
    settings->setValue(QStringLiteral("Sett/ShowGrid"), showGrid);
    settings->setValue(QStringLiteral("Sett/ZoomAll"), zoomAll);
    // A bool is written to the INI file as true or false, which loadViewModes accepts.
    settings->setValue(QStringLiteral("Sett/FFTLog"), ui.sonogramWidget->frameSettings().logMode);
    // A correlation lasts one block; the mode the next block is drawn in is the one to keep.
    settings->setValue(QStringLiteral("Sett/DetectorMode"), int(ui.detectorWidget->blockMode()));
    settings->setValue(QStringLiteral("Sett/BrightLevel"), ui.brightSlider->value());
    savePictureSettings(*settings);
}

// Applied once the views are connected, so that the spectrum and the session hear of Log as when
// the user chooses it; a missing or unreadable key leaves the first start's choice.
void MainWindow::loadViewModes()
{
    const auto settings = openSettings();
    // Only a switch written as one turns Log on; a hand-edited word leaves it off.
    const QString log = settings->value(QStringLiteral("Sett/FFTLog")).toString();
    // Triggering the checked-off Log action goes through the same path as a click. An action that
    // is already checked is left alone, so the mode is never toggled off.
    if (log == QLatin1String("true") || log == QLatin1String("1")) {
        for (QAction *action : ui.sonogramWidget->menu()->actions()) {
            if (action->isCheckable() && action->text() == DSono::tr("Log") && !action->isChecked())
                action->trigger();
        }
    }
    bool modeRead = false;
    const int mode = settings->value(QStringLiteral("Sett/DetectorMode")).toInt(&modeRead);
    // A stored Correlation is not reapplied. Any other number triggers the checkable action whose
    // data holds it, and a number that no action holds changes nothing.
    if (modeRead && mode != int(DetectorMode::Correlation)) {
        for (QAction *action : ui.detectorWidget->modeMenu->actions()) {
            if (action->isCheckable() && action->data().toInt() == mode && !action->isChecked())
                action->trigger();
        }
    }
    bool levelRead = false;
    const int level = settings->value(QStringLiteral("Sett/BrightLevel")).toInt(&levelRead);
    // An out-of-range level is ignored rather than clamped, and the slider keeps its own value.
    if (levelRead && level >= ui.brightSlider->minimum() && level <= ui.brightSlider->maximum())
        ui.brightSlider->setValue(level);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveSettings();
    event->accept();
}

void MainWindow::applyDockTitles(bool _visible)
{
    for (QDockWidget *dock : findChildren<QDockWidget *>()) {
        // The old empty title widget goes, so switching back and forth leaves at most one.
        QWidget *old = dock->titleBarWidget();
        // A null widget brings back the default title bar; an empty widget hides it.
        dock->setTitleBarWidget(_visible ? nullptr : new QWidget(dock));
        // setTitleBarWidget does not delete the widget it replaces, so it is deleted here.
        delete old;
        // Vertical title bars are turned off in both modes.
        dock->setFeatures(dock->features() & ~QDockWidget::DockWidgetVerticalTitleBar);
    }
}

void MainWindow::on_actionHideTitle_triggered(bool _visible)
{
    titleVisible = _visible;
    applyDockTitles(_visible);
}

void MainWindow::on_actionShowGrid_triggered(bool _showGrid)
{
    showGrid = _showGrid;
    ui.sonogramWidget->setShowGrid(_showGrid);
    ui.spectrWidget->setShowGrid(_showGrid);
    // Each of the four views gets the same flag; the sonogram, spectrum, detector and phase plan
    // are kept in step.
    ui.detectorWidget->setShowGrid(_showGrid);
    ui.phasePlanWidget->setShowGrid(_showGrid);
}

void MainWindow::on_actionZoom_triggered(bool _zoomAll)
{
    ui.spectrWidget->zoomChange(_zoomAll ? 1 : 0);
    ui.sonogramWidget->zoomChange(_zoomAll ? 1 : 0);
    zoomAll = _zoomAll;
}

void MainWindow::on_actionLockBrightness_triggered(bool checked)
{
    ui.sonogramWidget->slotLockBrightness(checked);
}

void MainWindow::on_brightSlider_valueChanged(int value)
{
    ui.sonogramWidget->slotSonoSetBrightLevel(value);
    // A slider in view answers at once; hidden, it keeps the specified deferred effect.
    if (actionBrightness->isChecked())
        ui.sonogramWidget->relevel();
}

void MainWindow::slotShortcutF11()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void MainWindow::on_actionAbout_triggered()
{
    const QString text =
        tr("Tarvix Spectrum Analyzer<br>"
           "<b>Developers:</b> <a href=\"mailto:team@tarvix.example\">the Tarvix team</a><br>"
           "<b>Website:</b> <a href=\"https://tarvix.example\">tarvix.example</a><br>"
           "Version of %1, %2")
            .arg(QStringLiteral(__DATE__), QSysInfo::buildCpuArchitecture());
    QMessageBox::about(this, tr("Tarvix"), text);
}
