/*
 * Builds the demodulation panel: override controls for modulation, coding and symbol rate on top,
 * read-only labels and a box of rows for the shown span below, and two copy buttons. Combo changes
 * go through readChoices and rate edits through readRate. Both update the single DemodSettings
 * held in chosen and emit it whole through overridesChanged. setDemodulation copies the span's
 * result into shown, and the copy buttons work from that copy rather than from the caller's span.
 */
#include "ddemodpanel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString rateWords(const Demodulation &d)
{
    // A finite symbol rate is preferred, so 2400 gives "2400.0 Bd". Failing that, both pulse
    // widths are given, and if either is missing the result is "-".
    if (std::isfinite(d.symbolRate))
        return QStringLiteral("%1 Bd").arg(d.symbolRate, 0, 'f', 1);
    if (std::isfinite(d.shortUs) && std::isfinite(d.longUs))
        return QStringLiteral("short %1 µs, long %2 µs").arg(d.shortUs, 0, 'f', 1).arg(d.longUs, 0, 'f', 1);
    return QStringLiteral("-");
}

// Each row's bits with its hexadecimal beside them.
QString rowsWords(const Demodulation &d)
{
    // There is one line per row: the bits, two spaces, then the same bits in hexadecimal.
    QStringList lines;
    for (const std::string &row : d.rows)
        lines << QStringLiteral("%1  %2").arg(QString::fromStdString(row), QString::fromStdString(bitsToHex(row)));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

DDemodPanel::DDemodPanel(QWidget *parent) : QWidget(parent)
{
    // The overrides, each word as the command line takes it; the item's data is the value.
    auto *choices = new QFormLayout;
    modulationBox = new QComboBox(this);
    modulationBox->setObjectName(QStringLiteral("modulationOverride"));
    // Auto stores Modulation::Unknown here and LineCoding::None in the coding box. readChoices
    // casts the item data back, so those values are what tell "no override" apart from a chosen
    // one.
    modulationBox->addItem(tr("Auto"), int(Modulation::Unknown));
    for (Modulation m : {Modulation::Ook, Modulation::Fsk, Modulation::Psk})
        modulationBox->addItem(modulationName(m), int(m));
    codingBox = new QComboBox(this);
    codingBox->setObjectName(QStringLiteral("codingOverride"));
    codingBox->addItem(tr("Auto"), int(LineCoding::None));
    for (LineCoding c : {LineCoding::Nrz, LineCoding::Manchester, LineCoding::Pwm, LineCoding::Ppm})
        codingBox->addItem(lineCodingName(c), int(c));
    rateEdit = new QLineEdit(this);
    rateEdit->setObjectName(QStringLiteral("rateOverride"));
    rateEdit->setPlaceholderText(tr("auto"));
    rateEdit->setToolTip(tr("Symbols per second; empty: estimated from the span"));
    choices->addRow(tr("Modulation:"), modulationBox);
    choices->addRow(tr("Coding:"), codingBox);
    choices->addRow(tr("Symbol rate (Bd):"), rateEdit);
    // QOverload picks the int form of currentIndexChanged.
    connect(modulationBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DDemodPanel::readChoices);
    connect(codingBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DDemodPanel::readChoices);
    // editingFinished fires on Return or when focus is lost, not on each keystroke, so a
    // half-typed rate is never checked.
    connect(rateEdit, &QLineEdit::editingFinished, this, &DDemodPanel::readRate);

    auto *form = new QFormLayout;
    classLabel = new QLabel(this);
    codingLabel = new QLabel(this);
    rateLabel = new QLabel(this);
    deviationLabel = new QLabel(this);
    for (QLabel *label : {classLabel, codingLabel, rateLabel, deviationLabel})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("Class:"), classLabel);
    form->addRow(tr("Coding:"), codingLabel);
    form->addRow(tr("Rate:"), rateLabel);
    form->addRow(tr("Deviation:"), deviationLabel);

    rowsEdit = new QPlainTextEdit(this);
    rowsEdit->setReadOnly(true);
    rowsEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    rowsEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    copyBits = new QPushButton(tr("Copy Bits"), this);
    copyHex = new QPushButton(tr("Copy Hex"), this);
    connect(copyBits, &QPushButton::clicked, this, [this]() { copy(false); });
    connect(copyHex, &QPushButton::clicked, this, [this]() { copy(true); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copyBits);
    buttons->addWidget(copyHex);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("Rows:"), this));
    layout->addWidget(rowsEdit, 1);
    layout->addLayout(buttons);
    // Starting with no span leaves every label empty and disables both copy buttons.
    setDemodulation(nullptr);
}

void DDemodPanel::setDemodulation(const SpanDemodulation *_span)
{
    // A null span leaves shown as a default-constructed Demodulation, and the labels, rows and
    // buttons are all taken from that.
    shown = _span ? _span->result : Demodulation();
    const bool decoded = shown.decoded();
    classLabel->setText(_span ? modulationName(shown.modulation) : QString());
    // There are three cases: no span gives blank, a decoded span gives its coding's name, and an
    // undecoded span gives "no coding".
    codingLabel->setText(!_span ? QString() : decoded ? lineCodingName(shown.coding) : tr("no coding"));
    rateLabel->setText(decoded ? rateWords(shown) : QString());
    deviationLabel->setText(decoded && std::isfinite(shown.deviationHz)
                                ? QStringLiteral("±%1 Hz").arg(shown.deviationHz, 0, 'f', 0)
                                : QString());
    // The explanation appears only when there is a span that decoded to nothing. Otherwise the box
    // shows rowsWords of shown.
    rowsEdit->setPlainText(_span && !decoded ? tr("Nothing decoded: the span shows no two levels keyed in a known coding.")
                                             : rowsWords(shown));
    copyBits->setEnabled(decoded);
    copyHex->setEnabled(decoded);
}

QString DDemodPanel::classText() const { return classLabel->text(); }
QString DDemodPanel::codingText() const { return codingLabel->text(); }
QString DDemodPanel::rateText() const { return rateLabel->text(); }
QString DDemodPanel::deviationText() const { return deviationLabel->text(); }
QString DDemodPanel::rowsShown() const { return rowsEdit->toPlainText(); }

void DDemodPanel::readChoices()
{
    // The values come from the item data, not the index, so the value follows the item wherever it
    // sits in the list.
    chosen.modulation = Modulation(modulationBox->currentData().toInt());
    chosen.coding = LineCoding(codingBox->currentData().toInt());
    // The whole of chosen is emitted, including the rate that readRate last accepted.
    emit overridesChanged(chosen);
}

// Empty is the estimate; anything but a rate above 0 (as the command line takes it) goes back to
// the last rate accepted.
void DDemodPanel::readRate()
{
    const QString text = rateEdit->text().trimmed();
    double rate = Demodulation::unknown;
    if (!text.isEmpty()) {
        bool ok = false;
        // The C locale reads "." as the decimal point whatever the user's locale is.
        rate = QLocale::c().toDouble(text, &ok);
        // Text that does not parse, or a rate outside (0, 1e9) such as "0", puts back the last
        // accepted text and emits nothing.
        if (!ok || !(rate > 0 && rate < 1e9)) {
            rateEdit->setText(rateTextAccepted);
            return;
        }
    }
    // editingFinished can fire twice for one edit, on Return and again when focus leaves. An
    // unchanged text therefore emits nothing.
    if (text == rateTextAccepted)
        return;
    rateTextAccepted = text;
    // Empty text stores Demodulation::unknown, which stands for estimating the rate from the span.
    chosen.symbolRate = rate;
    emit overridesChanged(chosen);
}

void DDemodPanel::copy(bool hex) const
{
    // The copy is taken from shown, with hex choosing between the two forms of the rows.
    QApplication::clipboard()->setText(rowsText(shown, hex));
}
