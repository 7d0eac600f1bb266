#pragma once

// A window opened on a recording written for the test, with what the burst tests reach for.
#include "burstsdock.h"
#include "mainwindow.h"
#include "testfiles.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct BurstsWindowFixture
{
    QTemporaryDir dir;
    QString recording;
    std::unique_ptr<MainWindow> window;

    // The samples as a raw cs16 file at `rate`, or as the data of a SigMF pair with this metadata,
    // opened with the block [0, blockSize).
    bool openWritten(const QByteArray &samples, qint64 rate, qint64 blockSize, bool sigmf, const QByteArray &meta)
    {
        recording = dir.filePath(sigmf ? QStringLiteral("bursts.sigmf-data") : QStringLiteral("bursts.cs16"));
        if (sigmf && !writeFile(dir.filePath(QStringLiteral("bursts.sigmf-meta")), meta))
            return false;
        if (!writeFile(recording, samples))
            return false;
        window = std::make_unique<MainWindow>();
        window->resize(1000, 800);
        window->show();
        const Ui_MainWindow &ui = window->form();
        ui.numBlockLineEdit->setText(QStringLiteral("0"));
        ui.sizeBlockLineEdit->setText(QString::number(blockSize));
        window->openSignalFile(recording, sigmf ? 0 : rate);
        return window->currentBlock().size() == blockSize;
    }

    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    BurstsDock *dock() const { return window->burstsDockWidget(); }
    Session &session() const { return window->currentSession(); }
    const QVector<Burst> &shown() const { return session().shownBursts(); }

    bool waitForBurstJob() const
    {
        return QTest::qWaitFor([this] { return !session().burstSearchRunning(); }, 20000);
    }
    bool findBursts()
    {
        action("actionFindBursts")->trigger();
        return waitForBurstJob();
    }
};
