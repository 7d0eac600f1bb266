// The digit-step spin box on a real widget: the step follows the text cursor.
#include "dspinbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Moves the cursor to pos, making sure the line edit reports a move even if it was there.
void placeCursor(QLineEdit *edit, int pos)
{
    // Clears any selection first, because the box keeps its step while text is selected (see
    // selectionLeavesTheStep).
    edit->deselect();
    // Steps to a different position first (1, or 0 when the target is 0) so that the move to pos
    // always changes the cursor.
    edit->setCursorPosition(pos == 0 ? 1 : 0);
    edit->setCursorPosition(pos);
}

} // namespace

class TestShellDSpinBox : public QObject
{
    Q_OBJECT

private slots:
    void stepFollowsTheCursor_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<double>("step");
        // With three decimals the text is "12345.678". A cursor before a digit gives that digit's
        // place value. Before the separator it gives 1, the same as before the last integer digit.
        // At the end it gives 0.0001, one place below the last decimal.
        QTest::newRow("before the first digit") << 12345.678 << 0 << 10000.0;
        QTest::newRow("before the second digit") << 12345.678 << 1 << 1000.0;
        QTest::newRow("before the last integer digit") << 12345.678 << 4 << 1.0;
        QTest::newRow("before the separator") << 12345.678 << 5 << 1.0;
        QTest::newRow("after the separator") << 12345.678 << 6 << 0.1;
        QTest::newRow("before the last decimal") << 12345.678 << 8 << 0.001;
        QTest::newRow("at the end") << 12345.678 << 9 << 0.0001;
        QTest::newRow("negative, before the first digit") << -123.0 << 1 << 100.0;
        // The text here is "-123.000". Before the sign the step is 1000, one place above the first
        // digit.
        QTest::newRow("negative, before the sign") << -123.0 << 0 << 1000.0;
        QTest::newRow("ten integer digits") << 9999999999.0 << 0 << 1e9;
    }

    void stepFollowsTheCursor()
    {
        QFETCH(double, value);
        QFETCH(int, cursor);
        QFETCH(double, step);
        DSpinBox box;
        // The C locale gives a "." separator and no group separators, so the cursor positions in
        // the rows fall on the digits they name.
        box.setLocale(QLocale::c());
        box.setDecimals(3);
        // The wide range lets ten integer digits through. The default QDoubleSpinBox maximum of
        // 99.99 would clamp the values.
        box.setRange(-9999999999.99, 9999999999.99);
        box.setValue(value);
        QLineEdit *edit = box.findChild<QLineEdit *>();
        QVERIFY(edit);
        placeCursor(edit, cursor);
        QCOMPARE(box.singleStep(), step);
    }

    void arrowKeyStepsTheDigitAtTheCursor()
    {
        DSpinBox box;
        box.setLocale(QLocale::c());
        box.setDecimals(3);
        box.setRange(-9999999999.99, 9999999999.99);
        box.setValue(12345.678);
        // The box is shown and focused so that the key clicks reach it.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        QLineEdit *edit = box.findChild<QLineEdit *>();
        placeCursor(edit, 2); // before the 3: hundreds
        QTest::keyClick(&box, Qt::Key_Up);
        // The step is 100, so Up turns 12345.678 into 12445.678.
        QCOMPARE(box.value(), 12445.678);
        placeCursor(edit, 7); // before the 7: hundredths
        QTest::keyClick(&box, Qt::Key_Down);
        // The step is 0.01, so Down turns 12445.678 into 12445.668.
        QCOMPARE(box.value(), 12445.668);
    }

    void selectionLeavesTheStep()
    {
        DSpinBox box;
        box.setLocale(QLocale::c());
        box.setDecimals(3);
        box.setRange(-9999999999.99, 9999999999.99);
        box.setValue(12345.678);
        QLineEdit *edit = box.findChild<QLineEdit *>();
        placeCursor(edit, 4);
        QCOMPARE(box.singleStep(), 1.0);
        // This alone would move the cursor to 3 and give a step of 10. Because text is selected,
        // the earlier step of 1 stays.
        edit->setSelection(0, 3); // the cursor moves to 3, but text is selected
        QVERIFY(edit->hasSelectedText());
        QCOMPARE(box.singleStep(), 1.0);
        // A negative length selects backwards from 9, leaving the cursor at 2, which alone would
        // give 100.
        edit->setSelection(9, -7);
        QCOMPARE(box.singleStep(), 1.0);
    }

    void emptyTextLeavesTheStep()
    {
        DSpinBox box;
        box.setLocale(QLocale::c());
        box.setDecimals(3);
        box.setValue(12.5);
        QLineEdit *edit = box.findChild<QLineEdit *>();
        placeCursor(edit, 0);
        const double before = box.singleStep();
        // With no text there is no digit to take a place value from, so the step stays as it was.
        edit->clear();
        edit->setCursorPosition(0);
        QCOMPARE(box.singleStep(), before);
    }
};

// QTEST_MAIN creates a full QApplication, which the widgets need.
QTEST_MAIN(TestShellDSpinBox)
#include "test_shell_dspinbox.moc"
