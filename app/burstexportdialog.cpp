/*
 * Builds the export form: a kind chooser, the sample format, a margin in milliseconds and a
 * destination folder with a browse button. After the dialog is accepted, the caller reads kind,
 * settings and folder. settings converts the margin back to seconds, and folder trims the text and
 * turns native separators into forward ones. The Export button stays disabled while that trimmed
 * folder text is empty.
 */
#include "burstexportdialog.h"

#include "kindlegendbar.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

BurstExportDialog::BurstExportDialog(const QVector<KindLegendEntry> &_kinds, int _kind, const QString &_folder,
                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("burstExportDialog"));
    setWindowTitle(tr("Export Bursts"));
    auto *form = new QFormLayout(this);

    kindBox = new QComboBox(this);
    kindBox->setObjectName(QStringLiteral("exportKindBox"));
    // Item data 0 stands for every kind, the same 0 that kind() returns and that _kind may pass
    // in.
    kindBox->addItem(tr("Every kind"), 0);
    for (const KindLegendEntry &entry : _kinds)
        kindBox->addItem(tr("Kind %1").arg(KindLegendBar::entryText(entry)), entry.kind);
    // findData gives -1 when _kind is not among the items, and clamping to 0 falls back to every
    // kind.
    kindBox->setCurrentIndex(std::max(0, kindBox->findData(_kind)));
    form->addRow(tr("Bursts:"), kindBox);

    formatBox = new QComboBox(this);
    formatBox->setObjectName(QStringLiteral("exportFormatBox"));
    formatBox->addItem(tr("cf32 (32-bit float)"), int(PairFormat::Cf32));
    formatBox->addItem(tr("ci16 (16-bit integer)"), int(PairFormat::Ci16));
    form->addRow(tr("Samples:"), formatBox);

    marginBox = new QDoubleSpinBox(this);
    marginBox->setObjectName(QStringLiteral("exportMarginBox"));
    marginBox->setRange(0.0, 60000.0);
    marginBox->setDecimals(1);
    marginBox->setSuffix(tr(" ms"));
    // The settings hold the margin in seconds while the box shows milliseconds, so a default of
    // 0.5 would show as 500.0.
    marginBox->setValue(BurstExportSettings().marginS * 1e3);
    marginBox->setToolTip(tr("Kept before and after each burst"));
    form->addRow(tr("Margin:"), marginBox);

    auto *folderRow = new QHBoxLayout;
    folderField = new QLineEdit(QDir::toNativeSeparators(_folder), this);
    folderField->setObjectName(QStringLiteral("exportFolderField"));
    folderRow->addWidget(folderField);
    auto *browseButton = new QPushButton(tr("Browse..."), this);
    connect(browseButton, &QPushButton::clicked, this, &BurstExportDialog::browse);
    folderRow->addWidget(browseButton);
    form->addRow(tr("Folder:"), folderRow);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Export"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Called once right away so the button already matches the proposed folder before any edit.
    const auto folderGiven = [this] { buttons->button(QDialogButtonBox::Ok)->setEnabled(!folder().isEmpty()); };
    connect(folderField, &QLineEdit::textChanged, this, folderGiven);
    folderGiven();
}

int BurstExportDialog::kind() const
{
    return kindBox->currentData().toInt();
}

BurstExportSettings BurstExportDialog::settings() const
{
    BurstExportSettings s;
    s.format = PairFormat(formatBox->currentData().toInt());
    s.marginS = marginBox->value() / 1e3;
    return s;
}

QString BurstExportDialog::folder() const
{
    return QDir::fromNativeSeparators(folderField->text().trimmed());
}

void BurstExportDialog::browse()
{
    // The chooser opens at the current folder text. A cancelled chooser returns an empty string,
    // which leaves the field unchanged.
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Export Bursts into"), folder());
    if (!chosen.isEmpty())
        folderField->setText(QDir::toNativeSeparators(chosen));
}
