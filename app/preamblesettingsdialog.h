#pragma once

#include "preamblesettings.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;

// "Preamble Settings": the least score at which a position counts as a preamble, and whether
// copies off frequency are to be found too.
class PreambleSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreambleSettingsDialog(QWidget *parent = nullptr);

    void setSettings(const PreambleSearchSettings &_settings);
    PreambleSearchSettings settings() const;

    QDoubleSpinBox *thresholdBox = nullptr;
    QCheckBox *toleranceBox = nullptr;
};
