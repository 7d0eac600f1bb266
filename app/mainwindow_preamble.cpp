#include "mainwindow.h"

#include "userprompts.h"

#include <QDebug>
#include <QFile>

void MainWindow::on_actionPreamble_triggered()
{
    const QString name = UserPrompts::openFileName(this, tr("Open File"), session->preambleFile(), tr("Preamble (*)"));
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
        UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"),
                             tr("Preamble file is too long to search this block"));
        break;
    case PreambleSearchOutcome::PreambleUnreadable:
        qDebug().noquote() << QStringLiteral("Error open file preamble %1").arg(session->preambleFile());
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
