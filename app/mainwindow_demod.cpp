#include "mainwindow.h"

#include "busyindicator.h"
#include "dbitstrip.h"
#include "demodulatedspan.h"
#include "ddemodpanel.h"
#include "spandemodulator.h"

#include <QDockWidget>
#include <QScrollArea>
#include <QStatusBar>
#include <algorithm>

struct MainWindow::PendingSpan
{
    qint64 start = 0;
    qint64 samples = 0;
    DemodHint hint;
};

void MainWindow::installDemodulation()
{
    demodulator = new SpanDemodulator(*session, this);
    connect(demodulator, &SpanDemodulator::changed, this, &MainWindow::showDemodulation);
    // A long span is worked on in the background: one display of it, the status bar's.
    demodBusy = new BusyIndicator(statusBar());
    demodBusy->setObjectName(QStringLiteral("demodBusy"));
    statusBar()->addWidget(demodBusy);
    connect(demodulator, &SpanDemodulator::runningChanged, this, &MainWindow::showDemodulationRunning);
    connect(demodBusy, &BusyIndicator::cancelRequested, this, &MainWindow::cancelDemodulation);
    // After the demodulator has forgotten the old block's result.
    connect(session, &Session::blockChanged, this, &MainWindow::demodulatePending);

    // Under the detector's trace and its ruler, spread over the same width; hidden it takes no room.
    demodStrip = new DBitStrip(ui.dockWidgetContents2);
    demodStrip->setObjectName(QStringLiteral("bitStrip"));
    ui.gridLayout_4->addWidget(demodStrip, 2, 0);
    connect(demodStrip, &DBitStrip::bitHovered, this, &MainWindow::showBitHovered);

    // A tab beside the phase plane, scrolled rather than squeezing the detector when it appears.
    demodDock = new QDockWidget(tr("Demodulation"), this);
    demodDock->setObjectName(QStringLiteral("dockDemodulation"));
    auto *scroll = new QScrollArea(demodDock);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    demodPanelWidget = new DDemodPanel(scroll);
    connect(demodPanelWidget, &DDemodPanel::overridesChanged, demodulator, &SpanDemodulator::setOverrides);
    scroll->setWidget(demodPanelWidget);
    demodDock->setWidget(scroll);
    // Hidden before it joins the layout: a tab bar there for a moment would raise the window's
    // minimum height above the geometry the settings restored.
    demodDock->hide();
    addDockWidget(Qt::BottomDockWidgetArea, demodDock);
    tabifyDockWidget(ui.dockWidget3, demodDock);
    // Without a title bar, like the docks the settings already dealt with.
    if (!titleVisible)
        demodDock->setTitleBarWidget(new QWidget(demodDock));

    actionDemodulate = new QAction(tr("Demodulate"), this);
    actionDemodulate->setObjectName(QStringLiteral("actionDemodulate"));
    actionDemodulate->setShortcut(QKeySequence(Qt::Key_D));
    connect(actionDemodulate, &QAction::triggered, this, &MainWindow::slotDemodulate);
    // A key of the window's, leaving every menu as it was.
    addAction(actionDemodulate);
}

// The span between the sonogram's two measuring cursors when there are two, else the block.
void MainWindow::slotDemodulate()
{
    const qint64 blockSamples = session->block().size();
    if (blockSamples == 0)
        return;
    qint64 first = 0, last = 0;
    if (ui.sonogramWidget->measuredSpan(first, last)) {
        first = std::clamp<qint64>(first, 0, blockSamples);
        last = std::clamp<qint64>(last, 0, blockSamples);
        if (last - first >= 2) {
            demodulateSpan(session->firstSample() + first, last - first);
            return;
        }
    }
    demodulateSpan(session->firstSample(), blockSamples);
}

void MainWindow::demodulateSpan(qint64 _start, qint64 _samples)
{
    demodulateSpan(_start, _samples, DemodHint());
}

void MainWindow::demodulateSpan(qint64 _start, qint64 _samples, const DemodHint &_hint)
{
    if (!session->hasRecording() || _samples < 2)
        return;
    const qint64 first = session->firstSample();
    const qint64 blockSamples = session->block().size();
    if (_start < first || _start - first + _samples > blockSamples) {
        // The span in the middle of a block of the present size (or of its own, when longer).
        const qint64 count = std::max(blockSamples, _samples);
        pendingDemod = std::make_shared<PendingSpan>(PendingSpan{_start, _samples, _hint});
        readBlock(std::max<qint64>(0, _start - (count - _samples) / 2), count);
        return;
    }
    pendingDemod.reset();
    QString reason;
    if (!demodulator->demodulate(_start - first, _samples, _hint, &reason))
        statusBar()->showMessage(tr("Demodulation: %1").arg(reason), 5000);
}

// A burst chosen in the Bursts dock: demodulated with its own measurements once the block that
// was just asked for holds it (at once when the read was made in line).
void MainWindow::demodulateBurst(const Burst &_burst, qint64 _blockStart, qint64 _blockSize)
{
    const DemodHint hint = hintOfBurst(_burst, session->inverted(), session->centerFrequency());
    // The samples the command line demodulates the burst from, margin and all.
    const DemodulatedSpan span = demodulatedSpan(_burst, session->recording().sampleRate, session->recording().sampleCount);
    const qint64 first = session->firstSample();
    const bool inBlock = span.start >= first && span.start + span.samples <= first + session->block().size();
    const bool inAskedBlock = span.start >= _blockStart && span.start + span.samples <= _blockStart + _blockSize;
    if (inBlock || !inAskedBlock)
        demodulateSpan(span.start, span.samples, hint);
    else
        pendingDemod = std::make_shared<PendingSpan>(PendingSpan{span.start, span.samples, hint});
}

void MainWindow::demodulatePending()
{
    if (!pendingDemod)
        return;
    const PendingSpan span = *pendingDemod;
    pendingDemod.reset();
    const qint64 first = session->firstSample();
    if (span.start >= first && span.start - first + span.samples <= session->block().size())
        demodulateSpan(span.start, span.samples, span.hint);
}

void MainWindow::showDemodulation()
{
    const SpanDemodulation *span = demodulator->hasResult() ? &demodulator->result() : nullptr;
    const bool decoded = span && span->result.decoded();
    if (decoded)
        ui.detectorWidget->showMode(detectorModeOf(span->result.modulation));
    ui.detectorWidget->setDemodulation(decoded ? span : nullptr);
    demodStrip->setDemodulation(decoded ? span : nullptr, session->block().size());
    demodPanelWidget->setDemodulation(span);
    ui.sonogramWidget->setHighlight(0, 0);
    if (span) {
        demodDock->show();
        demodDock->raise();
    }
}

void MainWindow::showDemodulationRunning()
{
    if (!demodulator->running())
        demodBusy->end();
    else if (!demodBusy->hasJob())
        demodBusy->begin(tr("Demodulating"), true, false);
}

void MainWindow::cancelDemodulation()
{
    if (!demodulator->running())
        return;
    demodulator->cancel();
    tellUser(tr("Demodulation cancelled"));
}

void MainWindow::showBitHovered(qint64 _start, qint64 _samples)
{
    ui.detectorWidget->setDemodHighlight(_start, _samples);
    ui.sonogramWidget->setHighlight(_start, _samples);
}
