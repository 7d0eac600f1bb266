#include "mainwindow.h"

#include "blocknavigation.h"
#include "busyindicator.h"
#include "doverview.h"
#include "druler.h"
#include "overview.h"

#include <QDockWidget>
#include <QGridLayout>
#include <QStatusBar>
#include <algorithm>

void MainWindow::installOverview()
{
    busy = new BusyIndicator(statusBar());
    busy->setObjectName(QStringLiteral("overviewBusy"));
    statusBar()->addWidget(busy);
    blockBusy = new BusyIndicator(statusBar());
    blockBusy->setObjectName(QStringLiteral("blockBusy"));
    statusBar()->addWidget(blockBusy);
    searchBusy = new BusyIndicator(statusBar());
    searchBusy->setObjectName(QStringLiteral("searchBusy"));
    statusBar()->addWidget(searchBusy);

    overviewDock = new QDockWidget(tr("Overview"), this);
    overviewDock->setObjectName(QStringLiteral("dockOverview"));
    overviewDock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    auto *contents = new QWidget(overviewDock);
    auto *grid = new QGridLayout(contents);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    overviewView = new DOverview(contents);
    overviewView->setObjectName(QStringLiteral("overviewWidget"));
    grid->addWidget(overviewView, 0, 0);
    overviewRuler = new DRuler(overviewView, Qt::BottomEdge, contents);
    overviewRuler->setObjectName(QStringLiteral("overviewRuler"));
    grid->addWidget(overviewRuler, 1, 0);
    grid->setRowStretch(0, 1);
    overviewDock->setWidget(contents);
    // Above the spectrum, across the window.
    addDockWidget(Qt::TopDockWidgetArea, overviewDock);
    splitDockWidget(overviewDock, ui.dockWidget, Qt::Vertical);

    // The computation belongs to the session's world, not to the window: it lives beside it.
    overview = new Overview(session);
    connect(session, &Session::recordingChanged, this, [this] { overview->show(session->recording()); });
    connect(overview, &Overview::changed, this,
            [this] { overviewView->setBins(overview->bins(), overview->sampleCount()); });
    connect(overview, &Overview::started, this, [this] { busy->begin(tr("Overview"), true); });
    connect(overview, &Overview::progressChanged, busy, &BusyIndicator::setProgress);
    connect(overview, &Overview::finished, busy, &BusyIndicator::end);
    connect(busy, &BusyIndicator::cancelRequested, overview, &Overview::cancel);
    connect(overviewView, &DOverview::sigBlockChosen, this, &MainWindow::slotOverviewBlockChosen);
    connect(session, &Session::recordingChanged, this, &MainWindow::showOverviewTicks);
    connect(session, &Session::blockMarkersChanged, this, &MainWindow::showOverviewTicks);
    connect(session, &Session::markerGroupsChanged, this, &MainWindow::showOverviewTicks);
    connect(session, &Session::recordingSearchFinished, this, &MainWindow::showOverviewTicks);
}

// Every marker the user sees, over the whole recording: the shown file markers (annotations of
// a SigMF recording among them) in their groups' colours, and the found positions.
void MainWindow::showOverviewTicks()
{
    const bool fileShown = session->fileMarkersVisible();
    const MarkerList &file = session->fileMarkers();
    const QVector<qint64> &found = session->recordingResults();
    const QMap<uint, bool> &groups = session->markerGroupsVisible();
    // Blocks are read far more often than markers change: the same lists need no new ticks.
    if (overviewTicksFrom.valid && overviewTicksFrom.fileShown == fileShown && overviewTicksFrom.file.isSharedWith(file)
        && overviewTicksFrom.found.isSharedWith(found) && overviewTicksFrom.groups.isSharedWith(groups))
        return;
    overviewTicksFrom = {true, fileShown, file, found, groups};
    QVector<StripTick> ticks;
    ticks.reserve((fileShown ? file.size() : 0) + found.size());
    if (fileShown)
        for (const MarkerRecord &record : file)
            if (groups.value(record.color, false))
                ticks.append(StripTick{record.position, record.color});
    const QRgb foundColour = MarkerRecord().color;
    for (qint64 position : found)
        ticks.append(StripTick{position, foundColour});
    overviewView->setTicks(ticks);
}

// After every block: the highlight follows, and a file that has grown or shrunk since its
// overview was made is looked at anew.
void MainWindow::showOverviewBlock()
{
    overviewView->setBlockSpan(session->firstSample(), session->block().size());
    overviewView->setSampleRate(double(session->recording().sampleRate));
    overview->show(session->recording());
}

void MainWindow::slotOverviewBlockChosen(qint64 _sample)
{
    if (!session->hasRecording())
        return;
    const qint64 size = blockSizeField();
    const BlockRange r =
        blockForEnteredStart(std::max<qint64>(0, _sample - size / 2), size, session->recording().sampleCount);
    if (r.size != size)
        ui.sizeBlockLineEdit->setText(QString::number(r.size));
    showBlockStart(r.start);
    readBlock(r.start, r.size);
}
