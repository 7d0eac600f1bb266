/*
 * Lets the user choose a preamble file and runs the session's preamble search over the current
 * block. Each search outcome becomes a warning, an information box, a log line or nothing.
 */
#include "mainwindow.h"

#include "regularfile.h"
#include "userprompts.h"

#include <QDebug>
#include <QDir>
#include <QFile>

void MainWindow::on_actionPreamble_triggered()
{
    const QString name = UserPrompts::openFileName(this, tr("Open File"), session->preambleFile(), tr("Preamble (*)"));
    // A name that no longer exists is ignored, and the previous preamble file stays set.
    if (!name.isEmpty() && QFile::exists(name))
        session->setPreambleFile(name);
}

void MainWindow::on_actionTest_triggered()
{
    // The correlation and the markers found are already shown when a message box appears.
    const PreambleSearchOutcome outcome = session->searchPreamble();
    switch (outcome.status) {
    case PreambleSearchOutcome::NoBlock:
    case PreambleSearchOutcome::EmptyPreamble:
    case PreambleSearchOutcome::NotCorrelated:
        break;
    case PreambleSearchOutcome::NoPreambleFile:
        UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"), tr("Preamble file not exists"));
        break;
    case PreambleSearchOutcome::PreambleTooLong:
    case PreambleSearchOutcome::PreambleUnusable:
    // These outcomes carry the session's reason, which is shown together with the preamble path.
    case PreambleSearchOutcome::OutOfMemory:
        UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"),
                             tr("Cannot search for the preamble %1:\n%2")
                                 .arg(QDir::toNativeSeparators(session->preambleFile()), outcome.reason));
        break;
    case PreambleSearchOutcome::PreambleUnreadable:
        // A regular file that cannot be read is only logged here; only a special file also gets a
        // warning box.
        qDebug().noquote() << QStringLiteral("Error open file preamble %1").arg(session->preambleFile());
        // A FIFO or a device was never opened: it would block or never end. Say why nothing happens.
        if (isSpecialFile(session->preambleFile()))
            UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"),
                                 tr("Cannot read the preamble file %1:\n%2")
                                     .arg(QDir::toNativeSeparators(session->preambleFile()), outcome.reason));
        break;
    case PreambleSearchOutcome::NotFound:
        UserPrompts::message(this, QMessageBox::Information, tr("Test"), tr("Preamble not found"));
        break;
    case PreambleSearchOutcome::Found:
        UserPrompts::message(this, QMessageBox::Information, tr("Test"),
                             tr("Found %1 preamble").arg(outcome.positions.size()));
        break;
    }
}
