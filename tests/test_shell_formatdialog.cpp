// The raw sample format dialog as the user meets it: run with exec(), answered by clicks
// and typing, and its refusal of rates the program cannot use.
#include "drawformatasdialog.h"
#include "recording.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Pointers to the dialog's child widgets, found by object name; any of them is null when no child
// of that name and type exists, which form() checks before the other tests rely on them.
struct Parts
{
    QLineEdit *rate;
    QListWidget *list;
    QComboBox *resolution;
    QPushButton *ok;
    QPushButton *cancel;
};

// OK and Cancel come from the button box's standard buttons, so both are null when the box named
// "buttonBox" is missing.
Parts partsOf(DRAWFormatAsDialog &dialog)
{
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return {dialog.findChild<QLineEdit *>(QStringLiteral("sampleRateLineEdit")),
            dialog.findChild<QListWidget *>(QStringLiteral("sampleRateListWidget")),
            dialog.findChild<QComboBox *>(QStringLiteral("resolutionComboBox")),
            box ? box->button(QDialogButtonBox::Ok) : nullptr,
            box ? box->button(QDialogButtonBox::Cancel) : nullptr};
}

// Runs the dialog modally; the user's actions happen inside its event loop.
int runDialog(DRAWFormatAsDialog &dialog, const std::function<void()> &user)
{
    // Stays false if the posted callback never runs, so a dialog that returns from exec() without
    // ever running its event loop gives -2 rather than a misleading result.
    bool ran = false;
    // A zero-delay single shot fires only once exec() has started its event loop, so the user's
    // clicks and typing reach a dialog that is already shown and modal; with the dialog as context
    // the callback is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&] {
        ran = true;
        user();
        // A user who left the dialog open is done here.
        if (dialog.isVisible())
            QTimer::singleShot(0, &dialog, [&] { dialog.done(-1); });
    });
    // Blocks until the user's actions, or the posted done(-1), close the dialog.
    const int result = dialog.exec();
    return ran ? result : -2;
}

// Focusing and selecting all first makes the typed text replace the whole field; an empty text is
// applied by pressing Delete on the selection, since keyClicks with an empty string would type
// nothing and leave the old text in place.
void typeRate(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

class TestShellFormatDialog : public QObject
{
    Q_OBJECT

private slots:
    // The rate edit has neither a validator nor an input mask, so refusing unusable rates must
    // come from the OK button's state, as the later tests check.
    void form()
    {
        DRAWFormatAsDialog dialog;
        const Parts p = partsOf(dialog);
        QVERIFY(p.rate && p.list && p.resolution && p.ok && p.cancel);
        QCOMPARE(dialog.objectName(), QStringLiteral("RAWFormatAsDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Interpret Sample Format As"));
        QCOMPARE(dialog.size(), QSize(323, 225));
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);

        QStringList rates;
        for (int i = 0; i < p.list->count(); ++i)
            rates << p.list->item(i)->text();
        QCOMPARE(rates, (QStringList{"192000", "96000", "88200", "64000", "48000", "44100", "32000", "22050",
                                     "16000", "11025", "8000", "6000"}));
        QCOMPARE(p.list->currentRow(), 0);
        QCOMPARE(p.rate->text(), QStringLiteral("192000"));
        QVERIFY(!p.rate->validator());
        QVERIFY(p.rate->inputMask().isEmpty());

        QCOMPARE(p.resolution->count(), 4);
        QCOMPARE(p.resolution->itemText(0), QStringLiteral("8 bit (signed)"));
        QCOMPARE(p.resolution->itemText(1), QStringLiteral("16 bit (signed)"));
        QCOMPARE(p.resolution->itemText(2), QStringLiteral("32 bit (float)"));
        QCOMPARE(p.resolution->itemText(3), QStringLiteral("8 bit (unsigned)"));
        // The default entry at index 1, "16 bit (signed)", is reported by resolution() as 16.
        QCOMPARE(p.resolution->currentIndex(), 1);
        QCOMPARE(dialog.resolution(), 16);

        auto *real = dialog.findChild<QRadioButton *>(QStringLiteral("monoRadioButton"));
        auto *complex = dialog.findChild<QRadioButton *>(QStringLiteral("stereoRadioButton"));
        QVERIFY(real && complex);
        QCOMPARE(real->text(), QStringLiteral("Real"));
        // Only the complex data type is offered: Real is disabled and Complex starts checked.
        QVERIFY(!real->isEnabled());
        QCOMPARE(complex->text(), QStringLiteral("Complex"));
        QVERIFY(complex->isChecked());
        QCOMPARE(dialog.findChild<QGroupBox *>(QStringLiteral("sampleRateGroupBox"))->title(),
                 QStringLiteral("Sample Rate"));
        QCOMPARE(dialog.findChild<QGroupBox *>(QStringLiteral("channelsGroupBox"))->title(),
                 QStringLiteral("Data Type"));
        QCOMPARE(dialog.findChild<QGroupBox *>(QStringLiteral("GresolutionroupBox"))->title(),
                 QStringLiteral("Resolution"));
    }

    // setSampleRate fills only the text field; the list keeps its default row 0 ("192000") even
    // though 11025 is one of its entries.
    void firstOpenShowsTheRateSet()
    {
        DRAWFormatAsDialog dialog;
        const Parts p = partsOf(dialog);
        dialog.setSampleRate(11025);
        QString shown;
        QString selected;
        QString resolution;
        runDialog(dialog, [&] {
            shown = p.rate->text();
            selected = p.list->currentItem() ? p.list->currentItem()->text() : QString();
            resolution = p.resolution->currentText();
            p.cancel->click();
        });
        QCOMPARE(shown, QStringLiteral("11025"));
        QCOMPARE(selected, QStringLiteral("192000"));
        QCOMPARE(resolution, QStringLiteral("16 bit (signed)"));
    }

    void listClickCopiesThenTypingWins()
    {
        DRAWFormatAsDialog dialog;
        const Parts p = partsOf(dialog);
        dialog.setSampleRate(11025);
        QString afterClick;
        const int result = runDialog(dialog, [&] {
            QListWidgetItem *item = p.list->findItems(QStringLiteral("44100"), Qt::MatchExactly).value(0);
            // Scrolling first keeps the item's visual rectangle inside the viewport, so the click
            // lands on the 44100 entry.
            p.list->scrollToItem(item);
            QTest::mouseClick(p.list->viewport(), Qt::LeftButton, {}, p.list->visualItemRect(item).center());
            afterClick = p.rate->text();
            typeRate(p.rate, QStringLiteral("12345"));
            QTest::mouseClick(p.ok, Qt::LeftButton);
        });
        QCOMPARE(afterClick, QStringLiteral("44100"));
        QCOMPARE(result, int(QDialog::Accepted));
        // The accepted rate is read from the text, so the typed 12345 wins over the earlier list
        // click.
        QCOMPARE(dialog.sampleRate(), 12345);
    }

    // The same dialog object is run twice, and the second run opens showing the resolution chosen
    // in the first: index 0 gives 8, then index 2 gives 32.
    void resolutionSticksBetweenUses()
    {
        DRAWFormatAsDialog dialog;
        const Parts p = partsOf(dialog);
        dialog.setSampleRate(48000);
        int result = runDialog(dialog, [&] {
            p.resolution->setCurrentIndex(0);
            p.ok->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(dialog.resolution(), 8);

        QString shown;
        result = runDialog(dialog, [&] {
            shown = p.resolution->currentText();
            p.resolution->setCurrentIndex(2);
            p.ok->click();
        });
        QCOMPARE(shown, QStringLiteral("8 bit (signed)"));
        QCOMPARE(dialog.resolution(), 32);
    }

    // Each entry gives its code, and a code given to the dialog selects its entry.
    void entriesAndCodesCorrespond()
    {
        DRAWFormatAsDialog dialog;
        const Parts p = partsOf(dialog);
        // Listed in combo index order, so codes[i] is the code for entry i.
        const int codes[] = {ResolutionS8, ResolutionS16, ResolutionF32, ResolutionU8};
        for (int i = 0; i < 4; ++i) {
            p.resolution->setCurrentIndex(i);
            QCOMPARE(dialog.resolution(), codes[i]);
        }
        for (int i = 0; i < 4; ++i) {
            dialog.setResolution(codes[i]);
            QCOMPARE(p.resolution->currentIndex(), i);
        }
        dialog.setResolution(12345);  // not a code: the choice stays
        // An unknown code changes nothing, so the index stays at 3, left there by the loop's last
        // setResolution(ResolutionU8).
        QCOMPARE(p.resolution->currentIndex(), 3);
    }

    void cancelIsRejected()
    {
        DRAWFormatAsDialog dialog;
        const Parts p = partsOf(dialog);
        dialog.setSampleRate(48000);
        const int result = runDialog(dialog, [&] {
            typeRate(p.rate, QStringLiteral("96000"));
            QTest::mouseClick(p.cancel, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        // Cancelling leaves the resolution at its default of 16.
        QCOMPARE(dialog.resolution(), 16);
    }

    // Every view divides by the rate: OK stays off unless the text is a whole number the
    // program can use, from 1 to 2147483647.
    void onlyUsableRatesAreAccepted_data()
    {
        // The text typed into the rate field, whether OK should be enabled for it, and the
        // sampleRate() expected after accepting.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::addColumn<int>("rate");
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("zero") << "0" << false << 0;
        QTest::newRow("negative") << "-48000" << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("digits then letters") << "48k" << false << 0;
        QTest::newRow("fraction") << "48000.5" << false << 0;
        // 2147483648 is one more than the largest 32-bit signed int, so it must be refused even
        // though it is all digits.
        QTest::newRow("just beyond 32-bit signed") << "2147483648" << false << 0;
        QTest::newRow("largest unsigned 32-bit") << "4294967295" << false << 0;
        QTest::newRow("far beyond") << "99999999999" << false << 0;
        QTest::newRow("blank") << " " << false << 0;
        QTest::newRow("one") << "1" << true << 1;
        QTest::newRow("48000") << "48000" << true << 48000;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // Surrounding blanks and a leading plus sign are still accepted, giving 48000 and 8000.
        QTest::newRow("surrounding blanks") << " 48000 " << true << 48000;
        QTest::newRow("plus sign") << "+8000" << true << 8000;
    }

    void onlyUsableRatesAreAccepted()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        QFETCH(int, rate);
        DRAWFormatAsDialog dialog;
        const Parts p = partsOf(dialog);
        bool okEnabled = true;
        bool stillOpenAfterReturn = false;
        const int result = runDialog(dialog, [&] {
            typeRate(p.rate, text);
            // If this check fails it returns from the lambda only; runDialog then posts done(-1),
            // so the failure does not leave exec() blocked.
            QCOMPARE(p.rate->text(), text);
            okEnabled = p.ok->isEnabled();
            // Return presses the default button, but only if it is enabled.
            QTest::keyClick(p.rate, Qt::Key_Return);
            // A dialog still visible after Return was not accepted, which is expected exactly when
            // OK was disabled.
            stillOpenAfterReturn = dialog.isVisible();
            if (stillOpenAfterReturn)
                p.cancel->click();
        });
        QCOMPARE(okEnabled, acceptable);
        QCOMPARE(stillOpenAfterReturn, !acceptable);
        QCOMPARE(result, int(acceptable ? QDialog::Accepted : QDialog::Rejected));
        if (acceptable) {
            QCOMPARE(dialog.sampleRate(), rate);
            QVERIFY(p.rate->toolTip().isEmpty());
        } else {
            // A refused rate must leave a non-empty tooltip, and an accepted one an empty tooltip.
            QVERIFY(!p.rate->toolTip().isEmpty()); // says why OK is off
        }
    }

    // Rates set through setSampleRate also drive OK: 0 and -5 disable it, and 11025 enables it
    // again.
    void unusableRateSetByTheWindowNeedsAnAnswer()
    {
        DRAWFormatAsDialog dialog;
        const Parts p = partsOf(dialog);
        dialog.setSampleRate(0);
        QVERIFY(!p.ok->isEnabled());
        dialog.setSampleRate(-5);
        QVERIFY(!p.ok->isEnabled());
        dialog.setSampleRate(11025);
        QVERIFY(p.ok->isEnabled());
        // A list choice is always usable.
        dialog.setSampleRate(0);
        // Changing the current row in code, with no click, still copies the entry's text (row 4 is
        // 48000) and re-enables OK after the unusable 0.
        p.list->setCurrentRow(4);
        QCOMPARE(p.rate->text(), QStringLiteral("48000"));
        QVERIFY(p.ok->isEnabled());
    }
};

// QTEST_MAIN creates the application object that exec() and the widgets need; the .moc include is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestShellFormatDialog)
#include "test_shell_formatdialog.moc"
