/*
 * Saves the current block either as one raw 16-bit file or as a SigMF pair of data and metadata
 * files. Each save action proposes a name built from the recording path, the tuning, the rate, the
 * first sample and the inversion, asks for a path and makes it absolute. It then runs mayWrite
 * over every target before anything is written, so a refused or declined target stops the save.
 * Success is reported through tellUser, and any failure through a warning box.
 */
#include "mainwindow.h"

#include "blockexport.h"
#include "userprompts.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// Whether the targets may be written: a target that is a file the window reads is refused with a
// warning naming both, before anything is asked; then, when files of these names exist, the user
// is asked whether to replace them, all of them named.
bool mayWrite(QWidget *parent, const QString &title, const QVector<const OutputTarget *> &targets,
              const QVector<InputFile> &inputs)
{
    QStringList replaced;
    for (const OutputTarget *target : targets) {
        // The first refused target ends the loop, so if the data file of a SigMF pair is refused,
        // the meta file is never checked or asked about.
        const QString refusal = target->refusal(inputs);
        if (!refusal.isEmpty()) {
            UserPrompts::message(parent, QMessageBox::Warning, title,
                                 MainWindow::tr("The block was not saved:\n%1").arg(refusal));
            return false;
        }
        if (target->replacesFile())
            replaced << QDir::toNativeSeparators(target->path());
    }
    if (replaced.isEmpty())
        return true;
    // Existing targets share a single question, for example "a.sigmf-data and a.sigmf-meta already
    // exist." when both files of a pair are present.
    const QString question = replaced.size() == 1
                                 ? MainWindow::tr("%1 already exists.\nDo you want to replace it?").arg(replaced.first())
                                 : MainWindow::tr("%1 already exist.\nDo you want to replace them?")
                                       .arg(replaced.join(MainWindow::tr(" and ")));
    return UserPrompts::question(parent, title, question);
}

} // namespace

void MainWindow::on_actionSave_triggered()
{
    const QString proposed = proposedBlockFileName(session->recording().path, session->centerFrequency(), sampleRate,
                                                   session->firstSample(), session->inverted());
    const QString chosen = UserPrompts::saveFileName(this, tr("Save Block"), proposed,
                                                     tr("Raw Data (*);;signal (*.sgn *.SGN);;pcm (*.pcm)"));
    if (chosen.isEmpty())
        return;
    // The target is built from the absolute path, so the checks and the messages below name the
    // same full location.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    OutputTarget target(path);
    const QVector<InputFile> inputs = session->inputFiles();
    if (!mayWrite(this, tr("Save Block"), {&target}, inputs))
        return;
    // The inputs go to the save as well, which can still refuse it, and that case has its own
    // warning below.
    const BlockSaveResult result = saveBlockAs16Bit(target, session->block().constData(), session->block().size(), inputs);
    switch (result.status) {
    case BlockSaveResult::Saved:
        tellUser(tr("Block of %1 samples saved to %2").arg(session->block().size()).arg(QDir::toNativeSeparators(path)));
        break;
    case BlockSaveResult::Refused:
        UserPrompts::message(this, QMessageBox::Warning, tr("Save Block"),
                             tr("The block was not saved:\n%1").arg(result.reason));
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
    // The SigMF proposal keeps the raw proposal's folder and complete base name and swaps only the
    // last suffix, so /d/rec.pcm becomes /d/rec.sigmf-data.
    const QString proposed = proposedInfo.dir().filePath(proposedInfo.completeBaseName() + QStringLiteral(".sigmf-data"));
    const QString chosen = UserPrompts::saveFileName(this, tr("Save Block as SigMF"), proposed,
                                                     tr("SigMF (*.sigmf-data *.sigmf-meta)"));
    if (chosen.isEmpty())
        return;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    // Both paths of the pair come from the one chosen path, so mayWrite checks the data and meta
    // files together, while the session write is given only the chosen path.
    const SigmfPairPaths pair = sigmfPairToWrite(path);
    const OutputTarget data(pair.data);
    const OutputTarget meta(pair.meta);
    if (!mayWrite(this, tr("Save Block as SigMF"), {&data, &meta}, session->inputFiles()))
        return;
    QString reason;
    if (!session->saveBlockAsSigmf(path, &reason)) {
        UserPrompts::message(this, QMessageBox::Warning, tr("Save Block as SigMF"),
                             tr("Could not save the block:\n%1").arg(reason));
        return;
    }
    // The message names both written files, data first and meta second.
    tellUser(tr("Block of %1 samples saved to %2 and %3")
                 .arg(session->block().size())
                 .arg(QDir::toNativeSeparators(pair.data), QDir::toNativeSeparators(pair.meta)));
}
