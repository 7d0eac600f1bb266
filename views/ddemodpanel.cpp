#include "ddemodpanel.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString rateWords(const Demodulation &d)
{
    if (std::isfinite(d.symbolRate))
        return QStringLiteral("%1 Bd").arg(d.symbolRate, 0, 'f', 1);
    if (std::isfinite(d.shortUs) && std::isfinite(d.longUs))
        return QStringLiteral("short %1 µs, long %2 µs").arg(d.shortUs, 0, 'f', 1).arg(d.longUs, 0, 'f', 1);
    return QStringLiteral("-");
}

// Each row's bits with its hexadecimal beside them.
QString rowsWords(const Demodulation &d)
{
    QStringList lines;
    for (const std::string &row : d.rows)
        lines << QStringLiteral("%1  %2").arg(QString::fromStdString(row), QString::fromStdString(bitsToHex(row)));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

DDemodPanel::DDemodPanel(QWidget *parent) : QWidget(parent)
{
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
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("Rows:"), this));
    layout->addWidget(rowsEdit, 1);
    layout->addLayout(buttons);
    setDemodulation(nullptr);
}

void DDemodPanel::setDemodulation(const SpanDemodulation *_span)
{
    shown = _span ? _span->result : Demodulation();
    const bool decoded = shown.decoded();
    classLabel->setText(_span ? modulationName(shown.modulation) : QString());
    codingLabel->setText(!_span ? QString() : decoded ? lineCodingName(shown.coding) : tr("no coding"));
    rateLabel->setText(decoded ? rateWords(shown) : QString());
    deviationLabel->setText(decoded && std::isfinite(shown.deviationHz)
                                ? QStringLiteral("±%1 Hz").arg(shown.deviationHz, 0, 'f', 0)
                                : QString());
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

void DDemodPanel::copy(bool hex) const
{
    QApplication::clipboard()->setText(rowsText(shown, hex));
}
