#include "mainwindow.h"

#include "blockfile.h"
#include "frequencyshift.h"

#include <QDebug>
#include <algorithm>

void MainWindow::readBlock(qint64 _first, qint64 _count)
{
    const BlockReadResult read = readBlockFile(filePath, resolution, _first, _count, inverted, block);
    switch (read.status) {
    case BlockReadResult::Read:
        break;
    case BlockReadResult::OpenFailed:
        qDebug().noquote() << QStringLiteral("Error open file ") + filePath;
        return;
    case BlockReadResult::AllocationFailed:
        // The views keep showing the previous block, which is still intact.
        qDebug().noquote() << QStringLiteral("Error allocate block of %1 samples: %2").arg(_count).arg(read.reason);
        return;
    }
    firstSample = _first;

    // The rate is never 0 once a file is open, but a division by it must not depend on that.
    if (centerFreq != 0.0 && sampleRate > 0)
        shiftFrequency(block.data(), block.size(), float(centerFreq) / float(sampleRate), 0);

    // The sonogram first: its setBlock computes the frame data the spectrum reads.
    const int rate = int(sampleRate);
    ui.sonogramWidget->setBlock(&block, &frameData, rate);
    ui.spectrWidget->setBlock(&block, &frameData, rate);
    ui.spectrWidget->scrollXSetZoomParams(qulonglong(read.fileSamples), qulonglong(block.size()),
                                          qulonglong(std::max<qint64>(_first, 0)));
    ui.detectorWidget->setBlock(&block, rate);
    ui.phasePlanWidget->setBlock(&block);
    ui.sonogramWidget->setMarkers({});
    ui.detectorWidget->setMarkers({});
    refreshMarkers();
    showRulerOrigins();

    if (!ui.actionLockBrightness->isEnabled())
        ui.actionLockBrightness->setEnabled(true);
}
