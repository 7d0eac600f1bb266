#include "mainwindow.h"

#include "blockexport.h"
#include "userprompts.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

void MainWindow::on_actionSave_triggered()
{
    const QString proposed = proposedBlockFileName(session->recording().path, session->centerFrequency(), sampleRate,
                                                   session->firstSample(), session->inverted());
    const QString chosen = UserPrompts::saveFileName(this, tr("Save Block"), proposed,
                                                     tr("Raw Data (*);;signal (*.sgn *.SGN);;pcm (*.pcm)"));
    if (chosen.isEmpty())
        return;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    const BlockSaveResult result = saveBlockAs16Bit(path, session->block().constData(), session->block().size());
    switch (result.status) {
    case BlockSaveResult::Saved:
        break;
    case BlockSaveResult::OpenFailed:
        qDebug().noquote() << QStringLiteral("Error open save file ") + path;
        // A save that cannot start (a missing or read-only folder) is as much a lost block as a
        // save that fails halfway: the user must not believe it was written.
        Q_FALLTHROUGH();
    case BlockSaveResult::WriteFailed:
        UserPrompts::message(this, QMessageBox::Warning, tr("Save Block"),
                             tr("Could not save the block to %1:\n%2")
                                 .arg(QDir::toNativeSeparators(path), result.reason));
        break;
    }
}

void MainWindow::on_actionSaveSigmf_triggered()
{
    const QString proposed16 = proposedBlockFileName(session->recording().path, session->centerFrequency(), sampleRate,
                                                     session->firstSample(), session->inverted());
    const QFileInfo proposedInfo(proposed16);
    const QString proposed = proposedInfo.dir().filePath(proposedInfo.completeBaseName() + QStringLiteral(".sigmf-data"));
    const QString chosen = UserPrompts::saveFileName(this, tr("Save Block as SigMF"), proposed,
                                                     tr("SigMF (*.sigmf-data *.sigmf-meta)"));
    if (chosen.isEmpty())
        return;
    QString reason;
    if (!session->saveBlockAsSigmf(QFileInfo(chosen).absoluteFilePath(), &reason))
        UserPrompts::message(this, QMessageBox::Warning, tr("Save Block as SigMF"),
                             tr("Could not save the block:\n%1").arg(reason));
}
