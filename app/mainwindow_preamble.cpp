#include "mainwindow.h"

#include "blocksearch.h"
#include "preamblefile.h"
#include "preamblesearch.h"
#include "userprompts.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

void MainWindow::on_actionPreamble_triggered()
{
    const QString name = UserPrompts::openFileName(this, tr("Open File"), preamFilePath, tr("Preamble (*)"));
    if (!name.isEmpty() && QFile::exists(name))
        preamFilePath = name;
}

void MainWindow::on_actionTest_triggered()
{
    if (block.isEmpty())
        return;
    if (!QFile::exists(preamFilePath)) {
        UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"), tr("Preamble file not exists"));
        return;
    }
    // A recording chosen as the preamble by mistake would not fit beside the block: say so
    // before reading gigabytes.
    if (!correlationFits(block.size(), QFileInfo(preamFilePath).size() / 4)) {
        UserPrompts::message(this, QMessageBox::Warning, tr("Search preamble"),
                             tr("Preamble file is too long to search this block"));
        return;
    }
    SampleBlock preamble;
    if (!readPreambleFile(preamFilePath, preamble)) {
        qDebug().noquote() << QStringLiteral("Error open file preamble %1").arg(preamFilePath);
        return;
    }
    if (preamble.isEmpty())
        return;

    const BlockSearchResult result = searchBlock(block, preamble, preambleSettings);
    // The detector shows the score under the block position it belongs to.
    correlationTrace = result.scores;
    ui.detectorWidget->showCorrelation(&correlationTrace);

    const QVector<int> &positions = result.positions;
    if (positions.isEmpty()) {
        UserPrompts::message(this, QMessageBox::Information, tr("Test"), tr("Preamble not found"));
        return;
    }
    MarkerList found;
    found.reserve(positions.size());
    for (int position : positions) {
        MarkerRecord record;
        record.position = position;
        found.append(record);
    }
    ui.sonogramWidget->setMarkers(found);
    ui.detectorWidget->setMarkers(found);
    UserPrompts::message(this, QMessageBox::Information, tr("Test"), tr("Found %1 preamble").arg(positions.size()));
}
