#include "mainwindow.h"

#include "drawformatasdialog.h"
#include "fileinfo.h"
#include "folderstep.h"
#include "rawsamples.h"
#include "userprompts.h"

#include <QDebug>
#include <algorithm>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

QString signalFileFilter()
{
    return MainWindow::tr("Raw Data (*);;signal (*.sgn *.SGN);;pcm (*.pcm)");
}

qint64 fileSampleCount(const QString &path, int resolution)
{
    return wholeSampleCount(QFileInfo(path).size(), resolution);
}

} // namespace

void MainWindow::openSignalFile(const QString &_fileName, int _sampleRate)
{
    if (_sampleRate != 0) {
        resolution = 16;
        sampleRate = _sampleRate;
    } else {
        rawFormatDialog->setSampleRate(int(sampleRate));
        if (UserPrompts::exec(rawFormatDialog) != QDialog::Accepted)
            return;
        sampleRate = rawFormatDialog->sampleRate();
        resolution = rawFormatDialog->resolution();
    }

    recentFilePath = QFileInfo(_fileName).absolutePath();
    filePath = _fileName;
    allSmplCount = fileSampleCount(filePath, resolution);
    showFileInfo();
    ui.label_fsv->setText(sampleRateText(sampleRate));

    const qint64 start = blockStartField();
    const qint64 size = std::min(blockSizeField(), allSmplCount);
    ui.sizeBlockLineEdit->setText(QString::number(size));

    on_actionPos_triggered(ui.actionPos->isChecked());
    readBlock(start, size);

    ui.frameCFreq->setEnabled(true);
    ui.blockFrame->setEnabled(true);
}

void MainWindow::on_actionOpen_triggered()
{
    const QString name = UserPrompts::openFileName(this, tr("Select File"), recentFilePath, signalFileFilter());
    const QFileInfo chosen(name);
    if (!name.isEmpty() && chosen.isFile())
        openSignalFile(chosen.absoluteFilePath(), 0);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    for (const QString &format : data->formats())
        qDebug("mimeData: %s", qUtf8Printable(format));
    if (data->hasFormat(QStringLiteral("text/plain")) || data->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    const QMimeData *data = event->mimeData();
    QStringList candidates;
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            if (url.isEmpty())
                continue;
            const bool local = url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
            candidates << (local ? url.toLocalFile() : url.toString());
        }
    } else {
        candidates = data->text().split(QLatin1Char('\n'));
    }
    // Several files dropped at once: the last one is the one the user let go of last.
    if (candidates.isEmpty())
        return;
    const QFileInfo last(candidates.last());
    if (!candidates.last().isEmpty() && last.isFile())
        openSignalFile(last.absoluteFilePath(), 0);
}

void MainWindow::on_actionNextFile_triggered() { stepFile(true); }
void MainWindow::on_actionPrevFile_triggered() { stepFile(false); }

void MainWindow::stepFile(bool _next)
{
    if (filePath.isEmpty())
        return;
    const QString neighbour = neighbourFile(filePath, _next ? FolderStep::Next : FolderStep::Previous);
    if (neighbour.isEmpty())
        return;
    // The format chosen for the first file of the folder holds for its neighbours.
    filePath = neighbour;
    allSmplCount = fileSampleCount(filePath, resolution);
    showFileInfo();
    on_actionPos_triggered(ui.actionPos->isChecked());
    readBlock(blockStartField(), blockSizeField());
}

void MainWindow::showFileInfo()
{
    setWindowTitle(tr("%1 - Tarvix").arg(QFileInfo(filePath).fileName()));
    ui.label_tsv->setText(recordingDurationText(allSmplCount, sampleRate));
}

// Both fields hold digits only; the start is read in 64 bits so that every sample of a recording
// past 2^31 samples can be reached. Text that does not convert reads as 0.
qint64 MainWindow::blockStartField() const { return ui.numBlockLineEdit->text().toLongLong(); }
qint64 MainWindow::blockSizeField() const { return ui.sizeBlockLineEdit->text().toLongLong(); }
