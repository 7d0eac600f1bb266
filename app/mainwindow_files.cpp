#include "mainwindow.h"

#include "drawformatasdialog.h"
#include "fileinfo.h"
#include "recordingdescription.h"
#include "regularfile.h"
#include "userprompts.h"
#include "visibletext.h"

#include <QDebug>
#include <algorithm>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

QString signalFileFilter()
{
    return MainWindow::tr("Raw Data (*);;signal (*.sgn *.SGN);;pcm (*.pcm)");
}

} // namespace

bool MainWindow::askMissingFormat(Recording &_recording)
{
    rawFormatDialog->setSampleRate(int(_recording.sampleRate > 0 ? _recording.sampleRate : sampleRate));
    if (_recording.resolution != 0)
        rawFormatDialog->setResolution(_recording.resolution);
    if (UserPrompts::exec(rawFormatDialog) != QDialog::Accepted)
        return false;
    // What the user confirmed unchanged keeps its source; what the user chose is the dialog's.
    if (rawFormatDialog->resolution() != _recording.resolution) {
        _recording.resolution = rawFormatDialog->resolution();
        _recording.formatSource = RecordingSource::dialog();
    }
    if (rawFormatDialog->sampleRate() != _recording.sampleRate) {
        _recording.sampleRate = rawFormatDialog->sampleRate();
        _recording.rateSource = RecordingSource::dialog();
    }
    return true;
}

void MainWindow::openSignalFile(const QString &_fileName, int _sampleRate)
{
    // A FIFO would block the window for ever and an unreadable file would leave it half switched:
    // such a file is refused before anything changes, and the user is told why.
    QString reason;
    if (!isReadableRegularFile(_fileName, &reason)) {
        qDebug().noquote() << QStringLiteral("Error open file ") + _fileName;
        showOpenFailure(_fileName, reason);
        return;
    }
    RecordingRequest given;
    given.sampleRate = _sampleRate;
    const RecordingDescription described = describeRecordingFile(_fileName, given);
    if (described.status == RecordingDescription::Failed) {
        showOpenFailure(described.file, described.reason);
        return;
    }
    Recording recording = described.recording;
    // A rate given on the command line means 16-bit samples unless the file says otherwise.
    if (_sampleRate != 0 && recording.resolution == 0) {
        recording.resolution = ResolutionS16;
        recording.formatSource = RecordingSource::option();
    }
    if ((recording.resolution == 0 || recording.sampleRate <= 0) && !askMissingFormat(recording))
        return;
    if (!session->openRecording(recording, &reason)) {
        showOpenFailure(recording.path, reason);
        return;
    }
    sampleRate = recording.sampleRate;
    recentFilePath = QFileInfo(recording.path).absolutePath();
    showFileInfo();

    const qint64 start = blockStartField();
    const qint64 size = std::min(blockSizeField(), session->recording().sampleCount);
    ui.sizeBlockLineEdit->setText(QString::number(size));

    on_actionPos_triggered(ui.actionPos->isChecked());
    readBlock(start, size);

    ui.frameCFreq->setEnabled(true);
    ui.blockFrame->setEnabled(true);
    showOpenWarnings(described);
}

void MainWindow::on_actionOpen_triggered()
{
    const QString name = UserPrompts::openFileName(this, tr("Select File"), recentFilePath, signalFileFilter());
    const QFileInfo chosen(name);
    // A FIFO or a device goes on to be refused there, with the reason; a folder is passed over.
    if (!name.isEmpty() && (chosen.isFile() || isSpecialFile(name)))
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
    if (!candidates.last().isEmpty() && (last.isFile() || isSpecialFile(candidates.last())))
        openSignalFile(last.absoluteFilePath(), 0);
}

void MainWindow::on_actionNextFile_triggered() { stepFile(true); }
void MainWindow::on_actionPrevFile_triggered() { stepFile(false); }

void MainWindow::stepFile(bool _next)
{
    const FolderStep step = _next ? FolderStep::Next : FolderStep::Previous;
    QString reason;
    RecordingDescription described;
    if (!session->stepRecording(step, &reason, &described)) {
        if (!reason.isEmpty())
            showOpenFailure(neighbourFile(session->recording().path, step), reason);
        return;
    }
    sampleRate = session->recording().sampleRate;
    showFileInfo();
    on_actionPos_triggered(ui.actionPos->isChecked());
    readBlock(blockStartField(), blockSizeField());
    showOpenWarnings(described);
}

void MainWindow::showOpenFailure(const QString &_path, const QString &_reason)
{
    UserPrompts::message(this, QMessageBox::Warning, tr("Open File"),
                         tr("Cannot open %1:\n%2").arg(visibleText(QDir::toNativeSeparators(_path)), _reason));
}

// Once the recording shows: what was left out of its header or metadata, in one message.
void MainWindow::showOpenWarnings(const RecordingDescription &_described)
{
    if (_described.warnings.isEmpty())
        return;
    UserPrompts::message(this, QMessageBox::Warning, tr("Open File"),
                         tr("%1 is open, but:\n%2")
                             .arg(visibleText(QDir::toNativeSeparators(_described.file)),
                                  _described.warnings.join(QLatin1Char('\n'))));
}

void MainWindow::showFileInfo()
{
    setWindowTitle(tr("%1 - Tarvix").arg(QFileInfo(session->recording().path).fileName()));
    ui.label_tsv->setText(recordingDurationText(session->recording().sampleCount, sampleRate));
    ui.label_fsv->setText(sampleRateText(sampleRate));
    const Recording &recording = session->recording();
    ui.label_rf->setVisible(recording.hasCenterFrequency());
    ui.label_rfv->setVisible(recording.hasCenterFrequency());
    ui.label_rfv->setText(recording.hasCenterFrequency() ? radioFrequencyText(recording.centerFrequency) : QString());
}

// Both fields hold digits only; the start is read in 64 bits so that every sample of a recording
// past 2^31 samples can be reached. Text that does not convert reads as 0.
qint64 MainWindow::blockStartField() const { return ui.numBlockLineEdit->text().toLongLong(); }
qint64 MainWindow::blockSizeField() const { return ui.sizeBlockLineEdit->text().toLongLong(); }
