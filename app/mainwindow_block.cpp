#include "mainwindow.h"

#include "busyindicator.h"
#include "userprompts.h"

#include <QDebug>
#include <QDir>
#include <algorithm>

void MainWindow::connectSession()
{
    connect(session, &Session::blockChanged, this, &MainWindow::showBlock);
    connect(session, &Session::sampleCountChanged, this, &MainWindow::showFileInfo);
    connect(session, &Session::blockMarkersChanged, this, &MainWindow::showBlockMarkers);
    connect(session, &Session::markerGroupsChanged, this, &MainWindow::rebuildMarkerMenu);
    connect(session, &Session::correlationChanged, this, &MainWindow::showCorrelation);
    // The sonogram asks for the frame data under its own settings; the session computes it once
    // per block and settings, in the storage the sonogram and the spectrum both read, and follows
    // the settings the sonogram announces.
    ui.sonogramWidget->setFrameComputer([this](const FrameSettings &settings) { session->computeFrames(settings); });
    connect(ui.sonogramWidget, &DSono::sigFFT_ws_changed, session, &Session::slotWindowSize);
    connect(ui.sonogramWidget, &DSono::sigFFT_win_changed, session, &Session::slotWindowKind);
    connect(ui.sonogramWidget, &DSono::sigFFT_pow_changed, session, &Session::slotPowFactor);
    connect(ui.sonogramWidget, &DSono::sigFFT_log_changed, session, &Session::slotLogMode);
    // What each view makes of every block is made with the block, on the worker for a large one.
    ui.sonogramWidget->declareProducts(session->blockProducts());
    ui.spectrWidget->declareProducts(session->blockProducts());
    ui.detectorWidget->declareProducts(session->blockProducts());
    ui.phasePlanWidget->declareProducts(session->blockProducts());

    // A large block is read on a worker; the window stays usable, and the status bar shows how far
    // the read has come (once it has taken about 200 ms) with a Cancel.
    connect(session, &Session::blockProgress, blockBusy,
            [this](qint64 _done, qint64 _total) { blockBusy->setProgress(_total > 0 ? double(_done) / _total : 0.0); });
    connect(session, &Session::blockReadIdle, blockBusy, &BusyIndicator::end);
    connect(blockBusy, &BusyIndicator::cancelRequested, this, &MainWindow::cancelBlockRead);
    connect(session, &Session::blockReadFailed, this, &MainWindow::reportBlockRead);
}

void MainWindow::cancelBlockRead()
{
    if (!session->blockReadRunning())
        return;
    session->cancelBlockRead();
    // The views keep the previous block: the fields go back to it (when there is one), so that
    // the next step starts from what is shown, and a span waiting for the cancelled block waits
    // no more.
    pendingDemod.reset();
    if (!session->block().isEmpty())
        showBlockFields();
    tellUser(tr("Block read cancelled"));
}

void MainWindow::readBlock(qint64 _first, qint64 _count)
{
    if (_count > Session::kSynchronousBlockLimit) {
        // Too long to wait for between two frames: the session announces the block when it is in.
        blockBusy->begin(tr("Reading block"), true);
        session->startBlockRead(_first, _count);
        return;
    }
    reportBlockRead(session->readBlock(_first, _count), _count);
}

void MainWindow::reportBlockRead(const BlockReadResult &_read, qint64 _count)
{
    const BlockReadResult &read = _read;
    switch (read.status) {
    case BlockReadResult::Read:
        break;
    case BlockReadResult::OpenFailed:
        qDebug().noquote() << QStringLiteral("Error open file ") + session->recording().path;
        showBlockFields();
        UserPrompts::message(this, QMessageBox::Warning, tr("Read Block"),
                             tr("Cannot read %1:\n%2")
                                 .arg(QDir::toNativeSeparators(session->recording().path), read.reason));
        return;
    case BlockReadResult::AllocationFailed:
        // The views keep showing the previous block, which is still intact; the fields go back to
        // it, so that the next step starts from what is shown.
        qDebug().noquote() << QStringLiteral("Error allocate block of %1 samples: %2").arg(_count).arg(read.reason);
        showBlockFields();
        UserPrompts::message(this, QMessageBox::Warning, tr("Block size"),
                             tr("A block of %1 samples cannot be held in memory:\n%2").arg(_count).arg(read.reason));
        return;
    }
    if (!ui.actionLockBrightness->isEnabled())
        ui.actionLockBrightness->setEnabled(true);
}

void MainWindow::showBlockFields()
{
    showBlockStart(session->firstSample());
    ui.sizeBlockLineEdit->setText(QString::number(session->block().size()));
}

void MainWindow::showBlock()
{
    if (!ui.actionLockBrightness->isEnabled())
        ui.actionLockBrightness->setEnabled(true);
    // The sonogram first: its setBlock announces the frame data the spectrum reads.
    const SampleBlock *block = &session->block();
    QVector<float> *frameData = session->frameDataBuffer();
    const int rate = int(session->recording().sampleRate);
    ui.sonogramWidget->setBlock(block, frameData, rate);
    ui.spectrWidget->setBlock(block, frameData, rate);
    ui.spectrWidget->scrollXSetZoomParams(qulonglong(session->fileSamplesAtRead()), qulonglong(block->size()),
                                          qulonglong(std::max<qint64>(session->firstSample(), 0)));
    ui.detectorWidget->setBlock(block, rate);
    ui.phasePlanWidget->setBlock(block);
    showRulerOrigins();
    showOverviewBlock();
}

void MainWindow::showBlockMarkers(const MarkerList &_markers)
{
    ui.sonogramWidget->setMarkers(_markers);
    ui.detectorWidget->setMarkers(_markers);
}

void MainWindow::showCorrelation()
{
    ui.detectorWidget->showCorrelation(&session->correlationTrace());
}
