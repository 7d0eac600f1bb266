#include "drawformatasdialog.h"

#include "recording.h"

#include <QPushButton>
#include <iterator>

DRAWFormatAsDialog::DRAWFormatAsDialog(QWidget *parent) : QDialog(parent)
{
    ui.setupUi(this);
    ui.sampleRateListWidget->setCurrentRow(0);
    ui.resolutionComboBox->setCurrentIndex(1);
    // Every view divides by the rate, so OK stays off until the text is a usable rate.
    connect(ui.sampleRateLineEdit, &QLineEdit::textChanged, this, &DRAWFormatAsDialog::updateAcceptable);
    updateAcceptable();
}

bool isAcceptableSampleRate(const QString &text)
{
    bool ok = false;
    const int rate = text.toInt(&ok, 10);
    return ok && rate > 0;
}

void DRAWFormatAsDialog::updateAcceptable()
{
    const bool acceptable = isAcceptableSampleRate(ui.sampleRateLineEdit->text());
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(acceptable);
    ui.sampleRateLineEdit->setToolTip(acceptable ? QString()
                                                 : tr("The sample rate must be a whole number from 1 to 2147483647"));
}

void DRAWFormatAsDialog::setSampleRate(int _rate)
{
    ui.sampleRateLineEdit->setText(QString::number(_rate));
}

int DRAWFormatAsDialog::sampleRate() const
{
    return static_cast<int>(ui.sampleRateLineEdit->text().toUInt(nullptr, 10));
}

// The entries in the order of the form; unsigned 8-bit came last so the others keep their indices.
static const int resolutionOfEntry[] = {ResolutionS8, ResolutionS16, ResolutionF32, ResolutionU8};

int DRAWFormatAsDialog::resolution() const
{
    const int index = ui.resolutionComboBox->currentIndex();
    if (index < 0 || index >= int(std::size(resolutionOfEntry)))
        return ResolutionS16;
    return resolutionOfEntry[index];
}

void DRAWFormatAsDialog::setResolution(int _resolution)
{
    for (int i = 0; i < int(std::size(resolutionOfEntry)); ++i) {
        if (resolutionOfEntry[i] == _resolution)
            ui.resolutionComboBox->setCurrentIndex(i);
    }
}
