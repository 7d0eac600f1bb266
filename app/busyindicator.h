#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

// Says in the status bar what the program is busy with, once a job has run for about 200 ms:
// its name, how far it is, and a button that cancels it where that is possible.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDelayMs = 200;

    explicit BusyIndicator(QWidget *parent = nullptr);

    // A job that runs while the event loop does: shown after the delay unless it ends first. A
    // job that cannot tell how far it is shows a bar that only says it is busy.
    void begin(const QString &_text, bool _cancellable, bool _measured = true);
    void setProgress(double _fraction);
    void end();
    // A job about to block the event loop (a big block, a long search): shown at once, since no
    // timer can fire while it runs.
    void showBlocking(const QString &_text);
    void endBlocking();

    bool isShowingJob() const;
    // A job has begun and not ended (shown or still within the delay).
    bool hasJob() const { return jobRunning; }
    QString text() const;

signals:
    void cancelRequested();

private:
    void reveal();

    QLabel *label = nullptr;
    QProgressBar *bar = nullptr;
    QToolButton *cancelButton = nullptr;
    QTimer *delay = nullptr;
    bool jobRunning = false;
    QString jobText;
};
