#include "mainwindow.h"

#include "blocknavigation.h"
#include "busyindicator.h"
#include "doverview.h"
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
}

// After every block: the highlight follows, and a file that has grown or shrunk since its
// overview was made is looked at anew.
void MainWindow::showOverviewBlock()
{
    overviewView->setBlockSpan(session->firstSample(), session->block().size());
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
