#pragma once

#include "ui_drawformatasdialog.h"

#include <QDialog>

// Asks how to read a headerless recording: its sample rate and the resolution of I and Q.
class DRAWFormatAsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DRAWFormatAsDialog(QWidget *parent = nullptr);

    void setSampleRate(int _rate);
    int sampleRate() const;
    int resolution() const;
    // Preselects a resolution code (recording.h), for a recording whose format is known but whose
    // rate is not.
    void setResolution(int _resolution);

private:
    void updateAcceptable();

    Ui_RAWFormatAsDialog ui;
};

// A sample rate the program can divide by: a whole number from 1 to 2147483647.
bool isAcceptableSampleRate(const QString &text);
