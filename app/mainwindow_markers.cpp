#include "mainwindow.h"

#include "userprompts.h"
#include "visibletext.h"

#include <QDebug>
#include <QDir>
#include <QMenu>
#include <QPixmap>

void MainWindow::resetMarkerDisplay()
{
    session->resetFileMarkers();
    ui.actionPos->setMenu(nullptr);
}

void MainWindow::on_actionPos_triggered(bool _isPosFromFileVisible)
{
    QString reason;
    switch (session->setFileMarkersVisible(_isPosFromFileVisible, &reason)) {
    case Session::MarkerLoad::Hidden:
        // The groups and their menu entries stay until the next read; only the display goes.
        ui.actionPos->setMenu(nullptr);
        break;
    case Session::MarkerLoad::NoFile:
        break;
    case Session::MarkerLoad::Unreadable: {
        // The views keep what they had; a silent failure would look like a file without markers.
        const QString path = session->markerFilePath();
        qDebug().noquote() << QStringLiteral("Error open file ") + path;
        UserPrompts::message(this, QMessageBox::Warning, tr("Markers"),
                             tr("Cannot read the markers of %1:\n%2").arg(QDir::toNativeSeparators(path), reason));
        break;
    }
    case Session::MarkerLoad::Read:
        // The menu was rebuilt on markerGroupsChanged, before the markers were shown.
        break;
    }
}

void MainWindow::rebuildMarkerMenu()
{
    markerMenu->clear();
    // QMap iterates in ascending key order, which is the colour order the menu promises.
    const QMap<uint, QString> &labels = session->markerLabels();
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        // A label from another program: its control characters visible, its '&' no shortcut key.
        QString text = visibleText(it.value());
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto *action = new QAction(text, markerMenu);
        action->setData(QVariant(it.key()));
        QPixmap swatch(16, 16);
        swatch.fill(QColor::fromRgba(it.key()));
        action->setIcon(QIcon(swatch));
        action->setCheckable(true);
        action->setChecked(true);
        connect(action, &QAction::triggered, this, &MainWindow::slotMarkerMenu_triggered);
        markerMenu->addAction(action);
    }
    ui.actionPos->setMenu(markerMenu);
}

void MainWindow::refreshMarkers()
{
    session->refreshMarkers();
}

void MainWindow::slotMarkerMenu_triggered()
{
    if (const auto *action = qobject_cast<QAction *>(sender()))
        session->setMarkerGroupVisible(action->data().toUInt(), action->isChecked());
    else
        refreshMarkers();
}

void MainWindow::removeMarkers(QVector<quint64> &positionsToRemove)
{
    QString reason;
    const int before = session->fileMarkers().size();
    if (!session->removeMarkers(positionsToRemove, &reason)) {
        UserPrompts::message(this, QMessageBox::Warning, tr("Delete markers"),
                             tr("Could not delete the markers from %1:\n%2")
                                 .arg(QDir::toNativeSeparators(session->markerFilePath()), reason));
        return;
    }
    const int deleted = before - session->fileMarkers().size();
    if (deleted > 0)
        tellUser(tr("%1 deleted from %2")
                     .arg(countedMarkers(deleted), QDir::toNativeSeparators(session->markerFilePath())));
}
