/*
 * Adds five File-menu actions for the preamble search and routes each to its slot. The search
 * itself runs in the session, which reports back through recordingSearchProgress and
 * recordingSearchFinished; the status-bar busy indicator shows the progress and forwards Cancel to
 * the session. The found markers can be saved, or walked one block at a time. createSearchActions
 * connects to session and searchBusy, so both must exist before it runs.
 */
#include "mainwindow.h"

#include "busyindicator.h"
#include "markerstep.h"
#include "preamblefile.h"
#include "preamblesettingsdialog.h"
#include "regularfile.h"
#include "userprompts.h"

#include <QDebug>
#include <QDir>
#include <QMenu>

void MainWindow::createSearchActions()
{
    actionPreambleSettings = new QAction(tr("Preamble Settings..."), this);
    actionPreambleSettings->setObjectName(QStringLiteral("actionPreambleSettings"));
    actionFindInRecording = new QAction(tr("Find in Recording"), this);
    actionFindInRecording->setObjectName(QStringLiteral("actionFindInRecording"));
    actionFindInRecording->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Space));
    actionSaveFoundMarkers = new QAction(tr("Save Found Markers"), this);
    actionSaveFoundMarkers->setObjectName(QStringLiteral("actionSaveFoundMarkers"));
    actionNextMarker = new QAction(tr("Next Marker"), this);
    actionNextMarker->setObjectName(QStringLiteral("actionNextMarker"));
    actionNextMarker->setShortcut(QKeySequence(Qt::Key_Period));
    actionPreviousMarker = new QAction(tr("Previous Marker"), this);
    actionPreviousMarker->setObjectName(QStringLiteral("actionPreviousMarker"));
    actionPreviousMarker->setShortcut(QKeySequence(Qt::Key_Comma));

    // Beside "Preamble...", in the order of use: set up, search, keep, walk through.
    QAction *after = ui.actionSave;
    // insertAction puts each action before Save and after the ones already inserted, so the menu
    // keeps this list's order.
    for (QAction *action : {actionPreambleSettings, actionFindInRecording, actionSaveFoundMarkers, actionNextMarker,
                            actionPreviousMarker})
    {
        ui.menuFile->insertAction(after, action);
        // The keys work wherever the focus is in the window, menu open or not.
        addAction(action);
    }
    // The separator lands between the last new action and Save.
    ui.menuFile->insertSeparator(after);

    connect(actionPreambleSettings, &QAction::triggered, this, &MainWindow::slotPreambleSettings);
    connect(actionFindInRecording, &QAction::triggered, this, &MainWindow::slotFindInRecording);
    connect(actionSaveFoundMarkers, &QAction::triggered, this, &MainWindow::slotSaveFoundMarkers);
    connect(actionNextMarker, &QAction::triggered, this, &MainWindow::slotNextMarker);
    connect(actionPreviousMarker, &QAction::triggered, this, &MainWindow::slotPreviousMarker);
    connect(session, &Session::recordingSearchProgress, this, &MainWindow::slotRecordingSearchProgress);
    connect(session, &Session::recordingSearchFinished, this, &MainWindow::slotRecordingSearchFinished);
    // Cancel goes straight to the session; the busy indicator is closed only when the session
    // reports that the search has finished.
    connect(searchBusy, &BusyIndicator::cancelRequested, session, &Session::cancelRecordingSearch);
}

void MainWindow::slotPreambleSettings()
{
    // The dialog lives on the stack and is filled with the current settings. It goes through
    // UserPrompts::exec so a test can answer it.
    PreambleSettingsDialog dialog(this);
    dialog.setSettings(session->preambleSettings());
    // Only OK stores the settings; Cancel leaves the session's settings as they were.
    if (UserPrompts::exec(&dialog) == QDialog::Accepted)
        session->setPreambleSettings(dialog.settings());
}

void MainWindow::slotFindInRecording()
{
    QString reason;
    // Only Started opens the busy indicator. Every other outcome returns here, and a search that
    // never began has no progress to show.
    switch (session->startRecordingSearch(&reason)) {
    case Session::RecordingSearchStart::NoRecording:
    // No recording, a search already running or an empty preamble return without a word.
    case Session::RecordingSearchStart::Busy:
    case Session::RecordingSearchStart::EmptyPreamble:
        return;
    case Session::RecordingSearchStart::NoPreambleFile:
        UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"), tr("Preamble file not exists"));
        return;
    case Session::RecordingSearchStart::PreambleUnreadable:
        // The failure is always logged. The user sees a warning only in the cases tested below;
        // any other unreadable file shows nothing.
        qDebug().noquote() << QStringLiteral("Error open file preamble %1").arg(session->preambleFile());
        // A device or a file too large to be a preamble is never read: say why nothing happens.
        if (isSpecialFile(session->preambleFile()) || preambleFileSamples(session->preambleFile()) > maxPreambleSamples())
            UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"),
                                 tr("Cannot read the preamble file %1:\n%2")
                                     .arg(QDir::toNativeSeparators(session->preambleFile()), reason));
        return;
    case Session::RecordingSearchStart::Refused:
        // The message names both files, in native separators, and gives the session's reason.
        UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"),
                             tr("Cannot search %1 for the preamble %2:\n%3")
                                 .arg(QDir::toNativeSeparators(session->recording().path),
                                      QDir::toNativeSeparators(session->preambleFile()), reason));
        return;
    case Session::RecordingSearchStart::Started:
        break;
    }
    // One display of the progress, in the status bar with its Cancel: the user goes on looking at
    // blocks while the search runs.
    searchBusy->begin(tr("Find in Recording"), true);
}

void MainWindow::slotRecordingSearchProgress(qint64 _done, qint64 _total)
{
    // A total of zero would divide by zero, so no progress is shown until there is a size; 250 of
    // 1000 shows 0.25.
    if (_total > 0)
        searchBusy->setProgress(double(_done) / _total);
}

void MainWindow::slotRecordingSearchFinished(int _status, const QString &_reason)
{
    // The indicator is closed first, for every status, so it never outlives the search.
    searchBusy->end();
    switch (_status) {
    // Cancelling was the user's choice, so it gets no message.
    case RecordingSearchResult::Cancelled:
        return;
    case RecordingSearchResult::Failed:
        UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"),
                             tr("Cannot search %1: %2").arg(session->recording().path, _reason));
        return;
    default:
        break;
    }
    const int found = session->recordingResults().size();
    // The first arg fills %1 and %2 and the chained arg(found) fills %3.
    if (_status == RecordingSearchResult::Shrunk) {
        // What was found before the file was cut stays, and the window shows its new length.
        UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"),
                             tr("%1 shrank during the search: %2.\nFound %3 preamble before that.")
                                 .arg(QDir::toNativeSeparators(session->recording().path), _reason)
                                 .arg(found));
        return;
    }
    // Any other status reports how many preambles were found, including none.
    if (found == 0)
        UserPrompts::message(this, QMessageBox::Information, tr("Test"), tr("Preamble not found"));
    else
        UserPrompts::message(this, QMessageBox::Information, tr("Test"), tr("Found %1 preamble").arg(found));
}

void MainWindow::slotSaveFoundMarkers()
{
    // With nothing found, no file is written and the user is told why.
    if (session->recordingResults().isEmpty()) {
        UserPrompts::message(this, QMessageBox::Information, tr("Save Found Markers"),
                             tr("No markers found in the recording to save"));
        return;
    }
    QString error;
    // The error text comes from the session. The path is shown as the session gives it.
    if (!session->saveRecordingResults(&error)) {
        UserPrompts::message(this, QMessageBox::Warning, tr("Save Found Markers"),
                             tr("Cannot write %1: %2").arg(session->markerFilePath(), error));
        return;
    }
    tellUser(tr("%1 saved to %2")
                 .arg(countedMarkers(session->recordingResults().size()),
                      QDir::toNativeSeparators(session->markerFilePath())));
}

// Moves the block view to the next or previous shown marker, keeping the block size from its
// field.
void MainWindow::stepToMarker(bool _next)
{
    // Without a recording there is nothing to read.
    if (!session->hasRecording())
        return;
    const qint64 size = blockSizeField();
    const QVector<qint64> positions = session->shownMarkerPositions();
    const qint64 start = _next ? nextMarkerStart(positions, blockStartField(), size)
                               : previousMarkerStart(positions, blockStartField(), size);
    // With no marker shown, nothing moves and nothing is said, whatever start came back.
    if (positions.isEmpty())
        return;
    if (start < 0) {
        // At either end nothing moves; the user is told why.
        tellUser(_next ? tr("last marker") : tr("first marker"));
        return;
    }
    // The start field is set first, then a block of the same size is read there, so the field and
    // the view agree.
    showBlockStart(start);
    readBlock(start, size);
    // The message tells where the new block's marker stands among the shown markers.
    tellUser(tr("marker %1 of %2").arg(markerNumberAt(positions, start, size)).arg(distinctMarkerCount(positions)));
}

void MainWindow::slotNextMarker()
{
    stepToMarker(true);
}

void MainWindow::slotPreviousMarker()
{
    stepToMarker(false);
}
