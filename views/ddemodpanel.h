#pragma once

#include "spandemodulation.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What a demodulated span came to, in words: its class, coding, rate (or the two widths),
// deviation and rows of bits with their hexadecimal, and buttons that copy the rows. Above them
// the user's overrides of class, coding and symbol rate (Auto, or an empty rate: the span's own).
class DDemodPanel : public QWidget
{
    Q_OBJECT

public:
    explicit DDemodPanel(QWidget *parent = nullptr);

    // The span shown (nullptr: none); the panel keeps its own copy of the words.
    void setDemodulation(const SpanDemodulation *_span);

    // What the override controls say.
    DemodSettings overrides() const { return chosen; }
    QComboBox *modulationOverride() const { return modulationBox; }
    QComboBox *codingOverride() const { return codingBox; }
    QLineEdit *rateOverride() const { return rateEdit; }

    QString classText() const;
    QString codingText() const;
    QString rateText() const;
    QString deviationText() const;
    QString rowsShown() const;
    QPushButton *copyBitsButton() const { return copyBits; }
    QPushButton *copyHexButton() const { return copyHex; }

signals:
    // An override control changed what it says.
    void overridesChanged(const DemodSettings &_overrides);

private:
    void copy(bool hex) const;
    void readChoices();
    void readRate();

    QLabel *classLabel = nullptr;
    QLabel *codingLabel = nullptr;
    QLabel *rateLabel = nullptr;
    QLabel *deviationLabel = nullptr;
    QPlainTextEdit *rowsEdit = nullptr;
    QPushButton *copyBits = nullptr;
    QPushButton *copyHex = nullptr;
    QComboBox *modulationBox = nullptr;
    QComboBox *codingBox = nullptr;
    QLineEdit *rateEdit = nullptr;
    QString rateTextAccepted;
    DemodSettings chosen;
    Demodulation shown;
};
