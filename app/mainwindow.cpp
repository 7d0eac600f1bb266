/*
 * Builds the main window and starts it. The constructor creates the session and the marker menu,
 * runs the install, create and load steps in a fixed order, and acts on the command line last.
 * Because of that order, a file named on the command line opens in a window whose views, menus and
 * settings are already in place. The rest of the code fills the tool bar, wires the sonogram to
 * the spectrum and the session, and puts the views' menus at the head of the Settings menu.
 */
#include "mainwindow.h"

#include "commandline.h"
#include "drawformatasdialog.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QStatusBar>
#include <QShortcut>
#include <cstdlib>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    // Registers the compiled-in resources before the icon is read from them.
    Q_INIT_RESOURCE(resources);
    ui.setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/img/icon_t64.png")));
    session = new Session(this);
    markerMenu = new QMenu(this);
    installRulers();
    installOverview();
    installFeedback();
    insertPictureActions();
    loadSettings();
    setAcceptDrops(true);
    rawFormatDialog = new DRAWFormatAsDialog(this);
    completeToolBar();
    connectViews();
    createSearchActions();
    createBurstActions();
    installDemodulation();
    resetMarkerDisplay();
    insertViewMenus();
    loadViewModes();
    handleCommandLine();
    // Left and Right step blocks from the start, instead of moving a text cursor.
    setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::completeToolBar()
{
    ui.toolBar->addWidget(ui.frameCFreq);
    ui.toolBar->addSeparator();
    ui.toolBar->addWidget(ui.blockFrame);
    // Cursor at 0 keeps the start of a long block number in view.
    ui.numBlockLineEdit->setCursorPosition(0);

    // An expanding empty widget takes the tool bar's spare width, which pushes the brightness lock
    // to the right end.
    auto *spacer = new QWidget(ui.toolBar);
    auto *spacerLayout = new QHBoxLayout(spacer);
    spacerLayout->setContentsMargins(0, 0, 0, 0);
    spacerLayout->setSpacing(0);
    spacerLayout->addStretch();
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.toolBar->addWidget(spacer);
    ui.toolBar->addAction(ui.actionLockBrightness);

}

void MainWindow::connectViews()
{
    connect(ui.sonogramWidget, &DSono::sigPosY_changed, ui.spectrWidget, &DSpectr::slotWSNumber);
    connect(ui.sonogramWidget, &DSono::sigFFT_ws_changed, ui.spectrWidget, &DSpectr::slotFFT_ws_set);
    connect(ui.sonogramWidget, &DSono::sigFFT_log_changed, ui.spectrWidget, &DSpectr::slotFFT_log_set);
    connect(ui.sonogramWidget, &DSono::sigSpectrChanged, ui.spectrWidget, &DSpectr::slotSpectrChanged);
    // Both read-outs of one frequency agree only if the spectrum knows the Pow factor too.
    connect(ui.sonogramWidget, &DSono::sigFFT_pow_changed, ui.spectrWidget, &DSpectr::slotPow_set);
    connect(ui.detectorWidget, &DDetector::markersToRemove, this, &MainWindow::removeMarkers);
    connectSession();

    // The shortcut belongs to the window, so F11 works wherever the focus is inside it.
    auto *fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(fullScreen, &QShortcut::activated, this, &MainWindow::slotShortcutF11);
}

void MainWindow::insertViewMenus()
{
    // value(0) is null on an empty menu, and inserting before null appends, so the view menus come
    // first or alone.
    QAction *first = ui.menuSettings->actions().value(0);
    ui.menuSettings->insertMenu(first, ui.sonogramWidget->menu());
    ui.menuSettings->insertMenu(first, ui.spectrWidget->modeMenu);
    ui.menuSettings->insertMenu(first, ui.detectorWidget->modeMenu);
    ui.menuSettings->insertSeparator(first);
}

void MainWindow::handleCommandLine()
{
    const CommandLine commandLine = parseCommandLine(QCoreApplication::arguments());
    switch (commandLine.action) {
    case CommandLine::Nothing:
        break;
    case CommandLine::Usage:
        // Help was answered in main before the window existed, so Usage here means the first
        // argument is not an existing file; std::exit leaves before the window is shown.
        writeUsage();
        std::exit(0);
    case CommandLine::Open:
        // A rate of 0 means none was given or it was unusable.
        openSignalFile(commandLine.filePath, commandLine.rate);
        break;
    }
}
