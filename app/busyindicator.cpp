/*
 * Shows a status-bar line for two kinds of work: a job that runs alongside the event loop,
 * revealed by a single-shot timer only if it is still running when the delay runs out, and a
 * blocking job that is shown and painted at once. begin and end bracket the first kind, with
 * setProgress moving a bar scaled to 0..1000; showBlocking and endBlocking bracket the second.
 * jobRunning and jobText are the shared state: reveal checks the flag, so a job that ended within
 * the delay never appears, and endBlocking uses both to fall back to the job it covered.
 */
#include "busyindicator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(this);
    bar = new QProgressBar(this);
    // The bar counts in thousandths, so setProgress can show a fraction to a tenth of a percent.
    bar->setRange(0, 1000);
    bar->setMaximumWidth(160);
    bar->setMaximumHeight(14);
    bar->setTextVisible(false);
    cancelButton = new QToolButton(this);
    cancelButton->setText(tr("Cancel"));
    cancelButton->setAutoRaise(true);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(cancelButton);
    connect(cancelButton, &QToolButton::clicked, this, &BusyIndicator::cancelRequested);
    delay = new QTimer(this);
    delay->setSingleShot(true);
    delay->setInterval(kDelayMs);
    connect(delay, &QTimer::timeout, this, &BusyIndicator::reveal);
    hide();
}

void BusyIndicator::begin(const QString &_text, bool _cancellable, bool _measured)
{
    jobRunning = true;
    jobText = _text;
    label->setText(_text);
    cancelButton->setVisible(_cancellable);
    bar->setVisible(true);
    // A range of 0 to 0 turns the bar into Qt's busy bar, which moves without a value.
    bar->setRange(0, _measured ? 1000 : 0);
    bar->setValue(0);
    // An indicator that is already visible shows the new text at once; only a hidden one waits for
    // the delay.
    if (!isVisible())
        delay->start();
}

void BusyIndicator::setProgress(double _fraction)
{
    // Out-of-range fractions are clamped first: 0.4567 gives 456.7, rounded to 457; -0.2 gives 0
    // and 1.3 gives 1000.
    bar->setValue(int(std::lround(std::clamp(_fraction, 0.0, 1.0) * 1000)));
}

void BusyIndicator::end()
{
    jobRunning = false;
    // Stopping the timer drops a pending reveal for the job that just ended.
    delay->stop();
    hide();
}

void BusyIndicator::reveal()
{
    if (jobRunning)
        show();
}

void BusyIndicator::showBlocking(const QString &_text)
{
    label->setText(_text);
    bar->setVisible(false);
    cancelButton->setVisible(false);
    show();
    // The event loop is about to be busy: paint now, or the words would come too late.
    if (parentWidget())
        parentWidget()->repaint();
    repaint();
}

void BusyIndicator::endBlocking()
{
    if (jobRunning) {
        // A background job was showing: back to it.
        label->setText(jobText);
        bar->setVisible(true);
        return;
    }
    hide();
}

bool BusyIndicator::isShowingJob() const
{
    return isVisible();
}

QString BusyIndicator::text() const
{
    return label->text();
}
