#pragma once

#include "spandemodulation.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// What a demodulated span came to, in words: its class, coding, rate (or the two widths),
// deviation and rows of bits with their hexadecimal, and buttons that copy the rows.
class DDemodPanel : public QWidget
{
    Q_OBJECT

public:
    explicit DDemodPanel(QWidget *parent = nullptr);

    // The span shown (nullptr: none); the panel keeps its own copy of the words.
    void setDemodulation(const SpanDemodulation *_span);

    QString classText() const;
    QString codingText() const;
    QString rateText() const;
    QString deviationText() const;
    QString rowsShown() const;
    QPushButton *copyBitsButton() const { return copyBits; }
    QPushButton *copyHexButton() const { return copyHex; }

private:
    void copy(bool hex) const;

    QLabel *classLabel = nullptr;
    QLabel *codingLabel = nullptr;
    QLabel *rateLabel = nullptr;
    QLabel *deviationLabel = nullptr;
    QPlainTextEdit *rowsEdit = nullptr;
    QPushButton *copyBits = nullptr;
    QPushButton *copyHex = nullptr;
    Demodulation shown;
};
