/*
 * Builds the preamble search dialog from code. It holds a spin box for the score threshold and a
 * check box for frequency tolerance, both public. The settings are copied in with setSettings and
 * read back with settings().
 */
#include "preamblesettingsdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLocale>
#include <QVBoxLayout>

PreambleSettingsDialog::PreambleSettingsDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Preamble Settings"));
    thresholdBox = new QDoubleSpinBox(this);
    // The C locale keeps the decimal point a dot, whatever the system's language.
    thresholdBox->setLocale(QLocale::c());
    // A score of 0 would take every position; below 0.1 noise alone passes.
    thresholdBox->setRange(0.1, 1.0);
    thresholdBox->setDecimals(2);
    thresholdBox->setSingleStep(0.05);
    toleranceBox = new QCheckBox(tr("Find copies up to 0.5 % of the sample rate off frequency"), this);

    auto *form = new QFormLayout;
    form->addRow(tr("Threshold (0.1 to 1):"), thresholdBox);
    form->addRow(tr("Frequency tolerance:"), toleranceBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The dialog shows the defaults until the caller passes its own settings.
    setSettings(PreambleSearchSettings());
}

void PreambleSettingsDialog::setSettings(const PreambleSearchSettings &_settings)
{
    // Values outside the range are clamped by the spin box; the stored value is not.
    thresholdBox->setValue(double(_settings.threshold));
    toleranceBox->setChecked(_settings.frequencyTolerance);
}

PreambleSearchSettings PreambleSettingsDialog::settings() const
{
    PreambleSearchSettings s;
    // The value is read back as a float with two decimals, so 0.35 is kept as the nearest float.
    s.threshold = float(thresholdBox->value());
    s.frequencyTolerance = toleranceBox->isChecked();
    return s;
}
