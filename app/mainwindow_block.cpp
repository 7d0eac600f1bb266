#include "mainwindow.h"

#include "blockfile.h"
#include "frequencyshift.h"

#include <QDebug>
#include <algorithm>
#include <QFile>

void MainWindow::readBlock(qint64 _first, qint64 _count)
{
    QFile file(filePath);
    // Unbuffered: the run goes straight from the file into the block's storage.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qDebug().noquote() << QStringLiteral("Error open file ") + filePath;
        return;
    }
    QString failure;
    if (!prepareBlockStorage(block, _count, &failure)) {
        // The views keep showing the previous block, which is still intact.
        qDebug().noquote() << QStringLiteral("Error allocate block of %1 samples: %2").arg(_count).arg(failure);
        return;
    }
    firstSample = _first;
    const qint64 fileSamples = readSampleRun(file, resolution, _first, block.size(), inverted, block.data());
    file.close();

    // The rate is never 0 once a file is open, but a division by it must not depend on that.
    if (centerFreq != 0.0 && sampleRate > 0)
        shiftFrequency(block.data(), block.size(), float(centerFreq) / float(sampleRate), 0);

    // The sonogram first: its setBlock computes the frame data the spectrum reads.
    const int rate = int(sampleRate);
    ui.sonogramWidget->setBlock(&block, &frameData, rate);
    ui.spectrWidget->setBlock(&block, &frameData, rate);
    ui.spectrWidget->scrollXSetZoomParams(qulonglong(fileSamples), qulonglong(block.size()),
                                          qulonglong(std::max<qint64>(_first, 0)));
    ui.detectorWidget->setBlock(&block, rate);
    ui.phasePlanWidget->setBlock(&block);
    ui.sonogramWidget->setMarkers({});
    ui.detectorWidget->setMarkers({});
    refreshMarkers();

    if (!ui.actionLockBrightness->isEnabled())
        ui.actionLockBrightness->setEnabled(true);
}
