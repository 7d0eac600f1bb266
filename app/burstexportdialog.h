#pragma once

#include "burstexport.h"
#include "kindlegend.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLineEdit;

// What "Export Bursts..." asks: which kind (or every kind), the sample format, the margin kept
// before and after each burst, and the folder the pairs go to.
class BurstExportDialog : public QDialog
{
    Q_OBJECT

public:
    // The kinds offered, _kind chosen first (0: every kind), _folder proposed.
    BurstExportDialog(const QVector<KindLegendEntry> &_kinds, int _kind, const QString &_folder,
                      QWidget *parent = nullptr);

    int kind() const;  // 0: every kind
    BurstExportSettings settings() const;
    QString folder() const;

private:
    void browse();

    QComboBox *kindBox = nullptr;
    QComboBox *formatBox = nullptr;
    QDoubleSpinBox *marginBox = nullptr;
    QLineEdit *folderField = nullptr;
    QDialogButtonBox *buttons = nullptr;
};
