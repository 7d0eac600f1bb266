#pragma once

#include <QDoubleSpinBox>

// A double spin box whose step is the place value of the digit next to the text cursor,
// so a ten-digit centre frequency can be tuned digit by digit.
class DSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit DSpinBox(QWidget *parent = nullptr);

public slots:
    void cursorPositionChanged(int oldPos, int newPos);
};

// The step for a cursor at newPos in a text of textLength characters with the given decimals.
double digitStep(int textLength, int decimals, int newPos);
