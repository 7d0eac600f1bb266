#include "mainwindow.h"

#include "druler.h"

#include <QAction>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

namespace {

// Moves the widgets of a one-cell grid so that the plot keeps the first item and rulers can sit
// above, left of and below it.
void placePlot(QGridLayout *grid, QWidget *plot, int row, int column)
{
    grid->removeWidget(plot);
    grid->addWidget(plot, row, column);
}

} // namespace

void MainWindow::installRulers()
{
    DSono *sono = ui.sonogramWidget;
    sonoFrequencyRuler = new DRuler(sono, Qt::TopEdge, ui.centralwidget);
    sonoTimeRuler = new DRuler(sono, Qt::LeftEdge, ui.centralwidget);
    ui.gridLayout->removeWidget(ui.infoFrame);
    placePlot(ui.gridLayout, sono, 1, 1);
    ui.gridLayout->addWidget(sonoFrequencyRuler, 0, 1);
    ui.gridLayout->addWidget(sonoTimeRuler, 1, 0);
    ui.gridLayout->addWidget(ui.infoFrame, 2, 0, 1, 2);
    // All spare room goes to the plot; a hidden ruler's column and row close up.
    ui.gridLayout->setColumnStretch(1, 1);
    ui.gridLayout->setRowStretch(1, 1);

    DSpectr *spectr = ui.spectrWidget;
    spectrFrequencyRuler = new DRuler(spectr, Qt::TopEdge, ui.dockWidgetContents);
    spectrLevelRuler = new DRuler(spectr, Qt::LeftEdge, ui.dockWidgetContents);
    placePlot(ui.gridLayout_2, spectr, 1, 1);
    ui.gridLayout_2->addWidget(spectrFrequencyRuler, 0, 1);
    ui.gridLayout_2->addWidget(spectrLevelRuler, 1, 0);
    ui.gridLayout_2->setColumnStretch(1, 1);
    ui.gridLayout_2->setRowStretch(1, 1);

    detectorTimeRuler = new DRuler(ui.detectorWidget, Qt::BottomEdge, ui.dockWidgetContents2);
    ui.gridLayout_4->addWidget(detectorTimeRuler, 1, 0);
    ui.gridLayout_4->setRowStretch(0, 1);

    rulers = {sonoFrequencyRuler, sonoTimeRuler, spectrFrequencyRuler, spectrLevelRuler, detectorTimeRuler};
}

void MainWindow::insertPictureActions()
{
    actionRulers = new QAction(tr("Rulers"), this);
    actionRulers->setObjectName(QStringLiteral("actionRulers"));
    actionRulers->setCheckable(true);
    actionRulers->setChecked(true);
    connect(actionRulers, &QAction::triggered, this, &MainWindow::slotRulersToggled);

    actionBrightness = new QAction(tr("Brightness"), this);
    actionBrightness->setObjectName(QStringLiteral("actionBrightness"));
    actionBrightness->setCheckable(true);
    connect(actionBrightness, &QAction::triggered, this, &MainWindow::slotBrightnessToggled);

    const QList<QAction *> entries = ui.menuSettings->actions();
    const int pos = entries.indexOf(ui.actionPos);
    ui.menuSettings->insertAction(entries.value(pos + 1), actionRulers);
    ui.menuSettings->addAction(actionBrightness);
    installColourMapMenu();

    // The brightness frame, hidden by the form, lives at the right of the status bar.
    statusBar()->addPermanentWidget(ui.labelBright);
    statusBar()->addPermanentWidget(ui.brightFrame);
    ui.labelBright->hide();
    ui.brightFrame->hide();
}

void MainWindow::slotRulersToggled(bool _shown)
{
    for (DRuler *ruler : rulers)
        ruler->setVisible(_shown);
}

void MainWindow::slotBrightnessToggled(bool _shown)
{
    ui.labelBright->setVisible(_shown);
    ui.brightFrame->setVisible(_shown);
}

void MainWindow::loadPictureSettings(const QSettings &settings)
{
    const bool rulersShown = settings.value(QStringLiteral("View/Rulers"), true).toBool();
    actionRulers->setChecked(rulersShown);
    slotRulersToggled(rulersShown);
    const bool brightnessShown = settings.value(QStringLiteral("View/Brightness"), false).toBool();
    actionBrightness->setChecked(brightnessShown);
    slotBrightnessToggled(brightnessShown);
    ui.sonogramWidget->setAutoContrast(settings.value(QStringLiteral("View/AutoContrast"), false).toBool());
    loadColourMapSetting(settings);
}

void MainWindow::savePictureSettings(QSettings &settings) const
{
    settings.setValue(QStringLiteral("View/Rulers"), actionRulers->isChecked());
    settings.setValue(QStringLiteral("View/Brightness"), actionBrightness->isChecked());
    settings.setValue(QStringLiteral("View/AutoContrast"), ui.sonogramWidget->autoContrast());
    saveColourMapSetting(settings);
}

// Without a stored layout the docks would open at their minimum heights (the detector at about
// 60 pixels); give each a usable share instead.
void MainWindow::shareDockHeights()
{
    const int available = std::max(400, height() - 160);
    resizeDocks({ui.dockWidget}, {available * 22 / 100}, Qt::Vertical);
    resizeDocks({ui.dockWidget2, ui.dockWidget3}, {available * 30 / 100, available * 30 / 100}, Qt::Vertical);
    resizeDocks({ui.dockWidget2, ui.dockWidget3}, {width() * 70 / 100, width() * 30 / 100}, Qt::Horizontal);
}

// Rulers read frequencies from the capture centre and the tuning when the recording says where
// it was captured, relative to the tuning otherwise; times count from the recording's start,
// as the T read-out does.
void MainWindow::showRulerOrigins()
{
    const Recording &recording = session->recording();
    const double frequencyOffset =
        recording.hasCenterFrequency() ? recording.centerFrequency + session->centerFrequency() : 0.0;
    const double timeOffset =
        recording.sampleRate > 0 ? double(session->firstSample()) / double(recording.sampleRate) : 0.0;
    sonoFrequencyRuler->setOffset(frequencyOffset);
    spectrFrequencyRuler->setOffset(frequencyOffset);
    sonoTimeRuler->setOffset(timeOffset);
    detectorTimeRuler->setOffset(timeOffset);
}
