/*
 * Sets the spin box's step from the digit at the text cursor; each cursor move recomputes it
 * through digitStep.
 */
#include "dspinbox.h"

#include <QLineEdit>
#include <cmath>

DSpinBox::DSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    connect(lineEdit(), &QLineEdit::cursorPositionChanged, this, &DSpinBox::cursorPositionChanged);
}

double digitStep(int textLength, int decimals, int newPos)
{
    // Counted from the right end, so a leading minus sign does not shift the digits.
    const int separator = textLength - decimals - 1;
    // For "1234.56" with 2 decimals, the separator is at 4: cursor 0 gives 10^3, cursor 3 or 4
    // gives 1, and cursor 5 gives 0.1.
    const int exponent = newPos < separator ? textLength - decimals - newPos - 2
                                            : textLength - decimals - newPos - 1;
    return std::pow(10.0, exponent);
}

void DSpinBox::cursorPositionChanged(int oldPos, int newPos)
{
    Q_UNUSED(oldPos)
    const QString text = lineEdit()->text();
    // An empty text or a selection keeps the last step.
    if (text.isEmpty() || lineEdit()->hasSelectedText())
        return;
    setSingleStep(digitStep(text.length(), decimals(), newPos));
}
