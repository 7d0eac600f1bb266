#pragma once

#include "pointertext.h"

#include <QObject>
#include <QPoint>

class DDetector;
class DSono;
class DSpectr;
class QLabel;
class Session;

// Says in a label what lies under the pointer while it hovers over the sonogram, the spectrum or
// the detector: time, frequency and level, where the view has them. The read-out panel is left
// to the Alt measurement.
class PointerReadout : public QObject
{
    Q_OBJECT

public:
    PointerReadout(const Session *session, DSono *sono, DSpectr *spectr, DDetector *detector, QLabel *label,
                   QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PointerValues sonogramAt(QPoint position) const;
    PointerValues spectrumAt(QPoint position) const;
    PointerValues detectorAt(QPoint position) const;

    const Session *session;
    DSono *sono;
    DSpectr *spectr;
    DDetector *detector;
    QLabel *label;
};
