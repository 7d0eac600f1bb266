/*
 * Puts two labels in the status bar. The first is a stretching feedback label: tellUser sets its
 * text, and a single-shot timer clears it ten seconds later. The second is a permanent pointer
 * read-out label that a PointerReadout fills from the sonogram, spectrum and detector views.
 * installFeedback must run before tellUser or the text getters, because they use the labels it
 * creates.
 */
#include "mainwindow.h"

#include "pointerreadout.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int kFeedbackMs = 10000;

} // namespace

// Labels of their own rather than the status bar's temporary message, which would hide the
// progress of a running job.
void MainWindow::installFeedback()
{
    feedbackLabel = new QLabel(statusBar());
    feedbackLabel->setObjectName(QStringLiteral("feedbackMessage"));
    statusBar()->addWidget(feedbackLabel, 1);
    feedbackTimer = new QTimer(this);
    feedbackTimer->setSingleShot(true);
    feedbackTimer->setInterval(kFeedbackMs);
    connect(feedbackTimer, &QTimer::timeout, feedbackLabel, &QLabel::clear);

    pointerLabel = new QLabel(statusBar());
    pointerLabel->setObjectName(QStringLiteral("pointerReadout"));
    statusBar()->addPermanentWidget(pointerLabel);
    new PointerReadout(session, ui.sonogramWidget, ui.spectrWidget, ui.detectorWidget, pointerLabel, this);
}

QString MainWindow::pointerReadoutText() const
{
    return pointerLabel->text();
}

void MainWindow::tellUser(const QString &_text)
{
    feedbackLabel->setText(_text);
    // Each message restarts the timer, so the newest one stays up for the full ten seconds.
    feedbackTimer->start();
}

QString MainWindow::feedbackText() const
{
    return feedbackLabel->text();
}

QString MainWindow::countedMarkers(int _count)
{
    return _count == 1 ? tr("1 marker") : tr("%1 markers").arg(_count);
}
