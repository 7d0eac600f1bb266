/*
 * Wires burst finding into the main window. Window-wide keys and menu entries start a search on
 * the session, step between found bursts, save them as markers or annotations, and export them,
 * while one status-bar busy indicator shows search and export progress. The session's signals
 * drive the display: burstsChanged refills the dock, burstLabelsChanged recolours the overview
 * ticks and the outline, and blockChanged redraws the outline over the block just read.
 * currentBurst indexes the session's shown, filtered bursts and is shared by the outline, stepping
 * and export; it is reset to -1 whenever that list is rebuilt. Going to a burst reads a block
 * around it and then demodulates the burst, at once or when that block arrives.
 */
#include "mainwindow.h"

#include "burstdetector.h"
#include "burstexportdialog.h"
#include "burstsdock.h"
#include "burststep.h"
#include "busyindicator.h"
#include "doverview.h"
#include "kindcolours.h"
#include "kindlegend.h"
#include "markerstep.h"
#include "userprompts.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>

void MainWindow::createBurstActions()
{
    // One indicator serves both the search and the export: each begins it when it starts and ends
    // it in its finish handler.
    burstBusy = new BusyIndicator(statusBar());
    burstBusy->setObjectName(QStringLiteral("burstBusy"));
    statusBar()->addWidget(burstBusy);

    // Hidden until the first search: a window that never looks for bursts keeps its layout. The
    // saved layout, read before the dock existed, puts it back where the user left it.
    burstsDock = new BurstsDock(this);
    burstsDock->hide();
    // When the saved layout has no place for the dock, it joins the bottom area instead.
    if (!restoreDockWidget(burstsDock))
        addDockWidget(Qt::BottomDockWidgetArea, burstsDock);
    // The docks' titles were set before this one existed.
    applyDockTitles(titleVisible);

    // Each action is owned by the window and named so that it can be found by object name; an
    // empty key sequence leaves an action with no shortcut.
    const auto makeAction = [this](const QString &text, const QString &name, const QKeySequence &key) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(key);
        // The keys work wherever the focus is in the window.
        addAction(action);
        return action;
    };
    // Only find, next and previous get keys (B, ] and [); the three saving and exporting actions
    // are reached through the menu.
    actionFindBursts = makeAction(tr("Find Bursts"), QStringLiteral("actionFindBursts"), QKeySequence(Qt::Key_B));
    actionNextBurst = makeAction(tr("Next Burst"), QStringLiteral("actionNextBurst"), QKeySequence(Qt::Key_BracketRight));
    actionPreviousBurst =
        makeAction(tr("Previous Burst"), QStringLiteral("actionPreviousBurst"), QKeySequence(Qt::Key_BracketLeft));
    actionSaveBursts = makeAction(tr("Save Bursts as Markers"), QStringLiteral("actionSaveBursts"), QKeySequence());
    actionSaveAnnotations =
        makeAction(tr("Save Annotations..."), QStringLiteral("actionSaveAnnotations"), QKeySequence());
    actionExportBursts = makeAction(tr("Export Bursts..."), QStringLiteral("actionExportBursts"), QKeySequence());
    ui.menuSettings->addSeparator();
    for (QAction *action : {actionFindBursts, actionNextBurst, actionPreviousBurst, actionSaveBursts,
                            actionSaveAnnotations, actionExportBursts})
        ui.menuSettings->addAction(action);
    burstsDock->table()->addAction(actionExportBursts);
    burstsDock->toggleViewAction()->setObjectName(QStringLiteral("actionShowBursts"));
    ui.menuSettings->addAction(burstsDock->toggleViewAction());

    connect(actionFindBursts, &QAction::triggered, this, &MainWindow::findBursts);
    // Both stepping actions share stepToBurst; the flag picks the direction.
    connect(actionNextBurst, &QAction::triggered, this, [this] { stepToBurst(true); });
    connect(actionPreviousBurst, &QAction::triggered, this, [this] { stepToBurst(false); });
    connect(actionSaveBursts, &QAction::triggered, this, &MainWindow::saveBursts);
    connect(actionSaveAnnotations, &QAction::triggered, this, &MainWindow::saveBurstAnnotations);
    connect(actionExportBursts, &QAction::triggered, this, &MainWindow::exportBursts);
    // The fraction sent to the indicator guards a zero total: 250 of 1000 gives 0.25, while a
    // total of 0 gives 0.0 instead of dividing by zero.
    connect(session, &Session::burstExportProgress, burstBusy,
            [this](qint64 _done, qint64 _total) { burstBusy->setProgress(_total > 0 ? double(_done) / _total : 0.0); });
    connect(session, &Session::burstExportFinished, this, &MainWindow::burstExportFinished);
    connect(session, &Session::burstLabelsChanged, this, &MainWindow::showBurstKinds);
    connect(burstsDock, &BurstsDock::labelKindRequested, this, &MainWindow::labelBurstKind);
    connect(burstsDock, &BurstsDock::labelBurstRequested, this, &MainWindow::labelBurst);
    connect(burstsDock, &BurstsDock::removeLabelRequested, this, &MainWindow::removeBurstLabel);
    connect(burstBusy, &BusyIndicator::cancelRequested, session, &Session::cancelBurstSearch);
    connect(session, &Session::burstSearchProgress, burstBusy,
            [this](qint64 _done, qint64 _total) { burstBusy->setProgress(_total > 0 ? double(_done) / _total : 0.0); });
    connect(session, &Session::burstSearchFinished, this, &MainWindow::burstSearchFinished);
    // Another recording drops a running search without an end of its own.
    connect(session, &Session::recordingChanged, burstBusy, &BusyIndicator::end);
    connect(session, &Session::burstsChanged, this, &MainWindow::showBursts);
    // Connected after the block's own display: the outline follows the block just shown.
    connect(session, &Session::blockChanged, this, &MainWindow::showBurstOutline);
    connect(burstsDock, &BurstsDock::burstChosen, this, &MainWindow::goToBurst);
    connect(burstsDock, &BurstsDock::filterChanged, session, &Session::setBurstFilter);
}

void MainWindow::findBursts()
{
    // Any outcome other than Started, such as no recording or a search already running, returns
    // without showing the dock or starting the indicator.
    if (session->startBurstSearch() != Session::BurstSearchStart::Started)
        return;
    burstsDock->show();
    burstBusy->begin(tr("Find Bursts"), true);
}

void MainWindow::burstSearchFinished(int _status, const QString &_reason)
{
    // The indicator ends on every status, but only a failure is reported, with the session's
    // reason and the recording's path.
    burstBusy->end();
    if (_status == BurstScanResult::Failed)
        UserPrompts::message(this, QMessageBox::Warning, tr("Find Bursts"),
                             tr("Cannot find the bursts of %1: %2")
                                 .arg(QDir::toNativeSeparators(session->recording().path), _reason));
}

// The list, the overview's ticks and the outline all show what the filter passes.
void MainWindow::showBursts()
{
    const Recording &recording = session->recording();
    const QVector<Burst> &bursts = session->shownBursts();
    // Indices into the previous list no longer name the same bursts, so the selection is dropped;
    // -1 clears the outline and makes stepping start from the block fields.
    currentBurst = -1;
    // The dock gets the rate and centre frequency along with the bursts; showBurstKinds then adds
    // their kinds and labels and repaints the overview ticks.
    burstsDock->setBursts(bursts, recording.sampleRate, recording.centerFrequency);
    showBurstKinds();
}

void MainWindow::showBurstOutline()
{
    const QVector<Burst> &bursts = session->shownBursts();
    // An index outside the shown list, such as 5 after the filter has shrunk it to 3 bursts,
    // clears the outline rather than reading past the end.
    if (currentBurst < 0 || currentBurst >= bursts.size()) {
        ui.sonogramWidget->setOutline(BurstOutline());
        return;
    }
    // The geometry comes from the burst itself; the kind and label are looked up by its shown
    // index, so labels given through the dock show on the sonogram.
    BurstOutline outline = session->burstOutline(bursts.at(currentBurst));
    outline.kind = session->shownBurstKind(currentBurst);
    outline.label = session->shownBurstLabel(currentBurst);
    ui.sonogramWidget->setOutline(outline);
}

// As marker stepping places a marker: the burst one tenth into the block.
void MainWindow::goToBurst(int _index)
{
    const QVector<Burst> &bursts = session->shownBursts();
    if (!session->hasRecording() || _index < 0 || _index >= bursts.size())
        return;
    // Set before the read: a block read in line announces blockChanged inside readBlock, and the
    // outline drawn then must already be this burst's.
    currentBurst = _index;
    burstsDock->selectBurst(_index);
    // The size comes from the field, not from the block held, so a size just typed applies to the
    // next burst shown.
    const qint64 size = blockSizeField();
    const Burst burst = bursts.at(_index);
    const qint64 start = markerBlockStart(burst.start, size);
    // The start field is filled before the read, so while a large block is still being read the
    // fields already show where it will be.
    showBlockStart(start);
    readBlock(start, size);
    showBurstOutline();
    // The asked start and size let the demodulation wait for a block still being read rather than
    // run on the old one.
    demodulateBurst(burst, start, size);
}

void MainWindow::stepToBurst(bool _next)
{
    const QVector<Burst> &bursts = session->shownBursts();
    // Only the starts are passed to the index helpers, in the order of the shown list, so the
    // index they return can be used directly with goToBurst.
    QVector<qint64> starts;
    starts.reserve(bursts.size());
    for (const Burst &burst : bursts)
        starts.append(burst.start);
    // The field, as marker stepping reads it: a large block still being read is already there.
    const qint64 first = blockStartField();
    const qint64 size = blockSizeField();
    const int index = _next ? nextBurstIndex(starts, currentBurst, first, size)
                            : previousBurstIndex(starts, currentBurst, first, size);
    // A negative index means there is no burst in that direction, and nothing changes.
    if (index >= 0)
        goToBurst(index);
}

void MainWindow::saveBursts()
{
    // Only the shown bursts are checked here, so a filter that hides every burst also reports that
    // there is nothing to save.
    if (session->shownBursts().isEmpty()) {
        UserPrompts::message(this, QMessageBox::Information, tr("Save Bursts as Markers"), tr("No bursts to save"));
        return;
    }
    QString error;
    // On failure the session fills error, which is reported with the marker file's path.
    if (!session->saveBurstsAsMarkers(&error))
        UserPrompts::message(this, QMessageBox::Warning, tr("Save Bursts as Markers"),
                             tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(session->markerFilePath()), error));
}

namespace {

// Per shown burst, its kind and label, as the dock and the export dialog list them.
void shownKindsAndLabels(const Session &session, QVector<int> &kinds, QVector<QString> &labels)
{
    // Both vectors are resized to the shown count, so index i in them matches shown index i in the
    // dock, the overview and the export dialog.
    const int count = session.shownBursts().size();
    kinds.resize(count);
    labels.resize(count);
    for (int i = 0; i < count; ++i) {
        kinds[i] = session.shownBurstKind(i);
        labels[i] = session.shownBurstLabel(i);
    }
}

} // namespace

void MainWindow::showBurstKinds()
{
    QVector<int> kinds;
    QVector<QString> labels;
    shownKindsAndLabels(*session, kinds, labels);
    burstsDock->setKinds(kinds, labels);
    // The strip's ticks and the outline in the kinds' colours, the outline with its label.
    const QVector<Burst> &bursts = session->shownBursts();
    const int count = bursts.size();
    QVector<qint64> starts(count);
    QVector<QRgb> colours(count);
    for (int i = 0; i < count; ++i) {
        starts[i] = bursts[i].start;
        // kindColour gets the overview's default tick colour as its second argument, alongside the
        // burst's kind.
        colours[i] = kindColour(kinds[i], DOverview::burstTickColour);
    }
    // The starts and colours go to the overview together, one entry per shown burst, in the same
    // order.
    overviewView->setBurstPositions(starts, colours);
    // The outline's kind and label may have changed too, so it is redrawn with them.
    showBurstOutline();
}

void MainWindow::labelBurstKind(int _index)
{
    const int kind = session->shownBurstKind(_index);
    // A kind of zero or less counts as none: a kind label would have no bursts to name.
    if (kind <= 0) {
        UserPrompts::message(this, QMessageBox::Information, tr("Label Kind"), tr("This burst has no kind"));
        return;
    }
    QString label = session->shownBurstLabel(_index);
    // The prompt opens with the present label and writes the typed text back into label; a false
    // return leaves every label as it was.
    if (!UserPrompts::text(this, tr("Label Kind"), tr("Label of every burst of kind %1:").arg(kind), label))
        return;
    QString reason;
    // The label goes to every burst of the kind, not only the clicked one; a refusal comes back
    // with the session's reason.
    if (!session->labelBurstKind(kind, label, &reason))
        UserPrompts::message(this, QMessageBox::Warning, tr("Label Kind"), reason);
}

void MainWindow::labelBurst(int _index)
{
    QString label = session->shownBurstLabel(_index);
    if (!UserPrompts::text(this, tr("Label Burst"), tr("Label of this burst:"), label))
        return;
    QString reason;
    if (!session->labelShownBurst(_index, label, &reason))
        UserPrompts::message(this, QMessageBox::Warning, tr("Label Burst"), reason);
}

void MainWindow::removeBurstLabel(int _index)
{
    session->removeShownBurstLabel(_index);
}

void MainWindow::saveBurstAnnotations()
{
    // Unlike the other saves, this looks at all the found bursts, not just those the filter shows,
    // and the status message counts all of them.
    if (session->bursts().isEmpty()) {
        UserPrompts::message(this, QMessageBox::Information, tr("Save Annotations"), tr("No bursts to save"));
        return;
    }
    QString error;
    // Read before saving: only a recording opened without metadata is reopened afterwards, paired
    // with the metadata just written.
    const bool raw = session->recording().metadataPath.isEmpty();
    if (!session->saveBurstAnnotations(&error)) {
        UserPrompts::message(this, QMessageBox::Warning, tr("Save Annotations"),
                             tr("Cannot save the annotations: %1").arg(error));
        return;
    }
    if (raw)
        openAnnotationsPair(session->annotationsPath());
    // The message stays in the status bar for 5000 ms.
    statusBar()->showMessage(tr("%1 bursts saved as annotations in %2")
                                 .arg(session->bursts().size())
                                 .arg(QDir::toNativeSeparators(session->annotationsPath())),
                             5000);
}

// The new metadata and the raw recording it names, opened as one SigMF recording; the bursts
// found in those same samples stay with their labels.
void MainWindow::openAnnotationsPair(const QString &_metaPath)
{
    // The found bursts are kept aside before opening, since opening a file replaces the session's
    // recording.
    const Session::FoundBursts found = session->foundBursts();
    const QString dataPath = QFileInfo(session->recording().path).absoluteFilePath();
    openSignalFile(_metaPath, 0);
    const Recording &opened = session->recording();
    // The bursts are restored only when the file opened is the same data file (comparing absolute
    // paths) and it came with metadata, that is, when the pair opened as intended.
    if (QFileInfo(opened.path).absoluteFilePath() == dataPath && !opened.metadataPath.isEmpty())
        session->restoreFoundBursts(found);
}

void MainWindow::exportBursts()
{
    if (session->shownBursts().isEmpty()) {
        UserPrompts::message(this, QMessageBox::Information, tr("Export Bursts"), tr("No bursts to export"));
        return;
    }
    // Export is refused while a search is still running; the session also reports Busy for the
    // same case below.
    if (session->burstSearchRunning()) {
        UserPrompts::message(this, QMessageBox::Information, tr("Export Bursts"),
                             tr("Wait until the bursts are found"));
        return;
    }
    QVector<int> kinds;
    QVector<QString> labels;
    shownKindsAndLabels(*session, kinds, labels);
    // The folder is remembered across exports: the recording's own folder the first time, then
    // whatever the dialog last accepted.
    if (exportFolder.isEmpty())
        exportFolder = QFileInfo(session->recording().path).absolutePath();
    BurstExportDialog dialog(kindLegend(kinds, labels), session->shownBurstKind(currentBurst), exportFolder, this);
    if (UserPrompts::exec(&dialog) != QDialog::Accepted)
        return;
    // Stored before starting, so a failed or empty export still offers the chosen folder next
    // time.
    exportFolder = dialog.folder();
    switch (session->startBurstExport(dialog.kind(), dialog.folder(), dialog.settings())) {
    case Session::BurstExportStart::Started:
        burstBusy->begin(tr("Export Bursts"), true);
        break;
    case Session::BurstExportStart::Nothing:
        UserPrompts::message(this, QMessageBox::Information, tr("Export Bursts"), tr("No bursts of this kind"));
        break;
    case Session::BurstExportStart::Busy:
        UserPrompts::message(this, QMessageBox::Information, tr("Export Bursts"),
                             tr("Wait until the bursts are found"));
        break;
    }
}

void MainWindow::burstExportFinished(int _written, const QString &_folder, const QString &_reason, bool _cancelled)
{
    // Ends the indicator for every outcome, then reports one of three cases: an error with how
    // many bursts were already written, a cancel, or success, the latter two for 5000 ms in the
    // status bar.
    burstBusy->end();
    const QString folder = QDir::toNativeSeparators(_folder);
    if (!_reason.isEmpty())
        UserPrompts::message(this, QMessageBox::Warning, tr("Export Bursts"),
                             tr("Cannot export the bursts (%1 exported to %2): %3").arg(_written).arg(folder, _reason));
    else if (_cancelled)
        statusBar()->showMessage(tr("Export cancelled: %1 bursts exported to %2").arg(_written).arg(folder), 5000);
    else
        statusBar()->showMessage(tr("%1 bursts exported to %2").arg(_written).arg(folder), 5000);
}
