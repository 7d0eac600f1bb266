// The read-out panel: what the cursors of the sonogram and the spectrum report, formatted in
// the C locale with the stated decimals.
#include "dsono.h"
#include "dspectr.h"
#include "mainwindow.h"
#include "mouseevents.h"
#include "testfiles.h"
#include "windowtestmain.h"
#include "readoutformat.h"

#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

class TestReadouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void milliseconds_data();
    void milliseconds();
    void sonogramCursor();
    void timeCountsFromTheFileStart();
    void spectrumCursor();
    void noRateShowsNoTime();
    void hoverSaysWhatIsUnderThePointer();
    void spectrumHoverReadsTheCurveAtTheFrequency();

private:
    void writeRate(const QVariant &rate);
};

void TestReadouts::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // A locale with a decimal comma and grouping must not leak into the read-outs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestReadouts::writeRate(const QVariant &rate)
{
    const QString ini = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Tarvix.ini");
    QFile::remove(ini);
    QSettings settings(ini, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Sett/DefSampleRate"), rate);
}

void TestReadouts::milliseconds_data()
{
    QTest::addColumn<qint64>("samples");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("16000 + 4 at 8000") << qint64(16004) << qint64(8000) << "2000.5";
    QTest::newRow("3,000,000 at 8000") << qint64(3000000) << qint64(8000) << "375000.0";
    QTest::newRow("negative distance") << qint64(-12) << qint64(8000) << "-1.5";
    QTest::newRow("zero") << qint64(0) << qint64(48000) << "0.0";
    QTest::newRow("rounds to one decimal") << qint64(1) << qint64(48000) << "0.0";
    QTest::newRow("product beyond 32 bits") << qint64(3000000000LL) << qint64(1000) << "3000000000.0";
    QTest::newRow("rate 0") << qint64(16004) << qint64(0) << "";
    QTest::newRow("negative rate") << qint64(16004) << qint64(-8000) << "";
}

void TestReadouts::milliseconds()
{
    QFETCH(qint64, samples);
    QFETCH(qint64, rate);
    QFETCH(QString, text);
    QCOMPARE(formatMilliseconds(samples, rate), text);
}

void TestReadouts::sonogramCursor()
{
    writeRate(qint64(8000));
    MainWindow window;
    const Ui_MainWindow &ui = window.form();
    QCOMPARE(ui.label_tv->text(), QString());

    emit ui.sonogramWidget->sigAltPosChanged(4, -1500);
    QCOMPARE(ui.label_tv->text(), QStringLiteral("0.5"));
    QCOMPARE(ui.label_fv->text(), QStringLiteral("-1500"));

    emit ui.sonogramWidget->sigAltDPosChanged(3000000, 12500);
    QCOMPARE(ui.label_dtv->text(), QStringLiteral("375000.0"));
    QCOMPARE(ui.label_dfv->text(), QStringLiteral("12500"));
    // The position read-outs keep their values.
    QCOMPARE(ui.label_tv->text(), QStringLiteral("0.5"));
}

void TestReadouts::timeCountsFromTheFileStart()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("rec.sgn"));
    QFile file(recording);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(40000 * 4, '\0'));
    file.close();

    MainWindow window;
    const Ui_MainWindow &ui = window.form();
    ui.numBlockLineEdit->setText(QStringLiteral("16000"));
    ui.sizeBlockLineEdit->setText(QStringLiteral("8000"));
    window.openSignalFile(recording, 8000);
    QCOMPARE(window.currentFirstSample(), qint64(16000));

    emit ui.sonogramWidget->sigAltPosChanged(4, -1500);
    QCOMPARE(ui.label_tv->text(), QStringLiteral("2000.5"));
    QCOMPARE(ui.label_fv->text(), QStringLiteral("-1500"));
    // A distance does not depend on where the block starts.
    emit ui.sonogramWidget->sigAltDPosChanged(4, 0);
    QCOMPARE(ui.label_dtv->text(), QStringLiteral("0.5"));
}

void TestReadouts::spectrumCursor()
{
    writeRate(qint64(8000));
    MainWindow window;
    const Ui_MainWindow &ui = window.form();

    emit ui.spectrWidget->sigAltPosChanged(-23.456, -1500);
    QCOMPARE(ui.label_lv->text(), QStringLiteral("-23.46"));
    QCOMPARE(ui.label_fv->text(), QStringLiteral("-1500"));

    emit ui.spectrWidget->sigAltDPosChanged(0.0, 2000500);
    QCOMPARE(ui.label_dlv->text(), QStringLiteral("0.00"));
    QCOMPARE(ui.label_dfv->text(), QStringLiteral("2000500"));

    // F and dF are shared with the sonogram: the last report wins.
    emit ui.sonogramWidget->sigAltPosChanged(0, 77);
    QCOMPARE(ui.label_fv->text(), QStringLiteral("77"));
    QCOMPARE(ui.label_lv->text(), QStringLiteral("-23.46"));
}

void TestReadouts::noRateShowsNoTime()
{
    writeRate(QStringLiteral("garbage"));
    MainWindow window;
    const Ui_MainWindow &ui = window.form();
    QCOMPARE(window.currentSampleRate(), qint64(0));
    emit ui.sonogramWidget->sigAltPosChanged(4, 10);
    emit ui.sonogramWidget->sigAltDPosChanged(8, 20);
    QCOMPARE(ui.label_tv->text(), QString());
    QCOMPARE(ui.label_dtv->text(), QString());
    QCOMPARE(ui.label_fv->text(), QStringLiteral("10"));
    QCOMPARE(ui.label_dfv->text(), QStringLiteral("20"));
}

// A constant 1000 + 0i: every frame's DC bin and every sample read 20·log10(1000) = 60 dB.
void TestReadouts::hoverSaysWhatIsUnderThePointer()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("dc.sgn"));
    QFile file(recording);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes(40000 * 4, '\0');
    for (int k = 0; k < 40000; ++k)
        qToLittleEndian<qint16>(1000, bytes.data() + 4 * k);
    file.write(bytes);
    file.close();

    MainWindow window;
    const Ui_MainWindow &ui = window.form();
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    move(ui.sonogramWidget, {256, 3});
    QCOMPARE(window.pointerReadoutText(), QString());  // nothing open, nothing to say

    ui.numBlockLineEdit->setText(QStringLiteral("16000"));
    ui.sizeBlockLineEdit->setText(QStringLiteral("8000"));
    window.openSignalFile(recording, 8000);
    QCOMPARE(window.currentFirstSample(), qint64(16000));

    // Sonogram: row 3 is the frame from sample 16000 + 3·512; column 256 of 512 is 0 Hz, the DC bin.
    move(ui.sonogramWidget, {256, 3});
    QCOMPARE(window.pointerReadoutText(), QStringLiteral("T 2192.0 ms   F 0 Hz   L 60.0 dB"));
    // Column 0 is -Fs/2, where a constant has no energy: a magnitude of 0 has no level.
    move(ui.sonogramWidget, {0, 3});
    QVERIFY2(window.pointerReadoutText().startsWith(QStringLiteral("T 2192.0 ms   F -4000 Hz")),
             qPrintable(window.pointerReadoutText()));

    // Detector: the first column is the block's first sample.
    move(ui.detectorWidget, {0, 10});
    QCOMPARE(window.pointerReadoutText(), QStringLiteral("T 2000.0 ms   L 60.0 dB"));

    // Spectrum: frequency across and the curve's level there, at any height of the pointer.
    move(ui.spectrWidget, {0, 40});
    QVERIFY2(window.pointerReadoutText().startsWith(QStringLiteral("F -4000 Hz")), qPrintable(window.pointerReadoutText()));
    for (int y : {10, 40, 150}) {
        move(ui.spectrWidget, {256, y});
        QCOMPARE(window.pointerReadoutText(), QStringLiteral("F 0 Hz   L 60.0 dB"));
    }

    // Leaving clears it; the read-out panel stays for the Alt measurement.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(ui.spectrWidget, &leave);
    QCOMPARE(window.pointerReadoutText(), QString());
    QCOMPARE(ui.label_tv->text(), QString());
    QCOMPARE(ui.label_fv->text(), QString());
}

// A tone of amplitude 1000 (60 dB) at +1000 Hz, 8000 Hz: bin 320 of 512, column 320 unzoomed.
// Hovering there reads the tone's level in every spectrum mode, with Log off and on, wherever
// the pointer is up or down; beside the tone the curve, and so the read-out, is far lower.
void TestReadouts::spectrumHoverReadsTheCurveAtTheFrequency()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("tone.sgn"));
    QByteArray bytes(8192 * 4, '\0');
    for (int k = 0; k < 8192; ++k) {
        const double phase = 2.0 * M_PI * 1000.0 * k / 8000.0;
        qToLittleEndian<qint16>(qint16(std::lround(1000.0 * std::cos(phase))), bytes.data() + 4 * k);
        qToLittleEndian<qint16>(qint16(std::lround(1000.0 * std::sin(phase))), bytes.data() + 4 * k + 2);
    }
    QVERIFY(writeFile(recording, bytes));

    MainWindow window;
    const Ui_MainWindow &ui = window.form();
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui.numBlockLineEdit->setText(QStringLiteral("0"));
    ui.sizeBlockLineEdit->setText(QStringLiteral("8192"));
    window.openSignalFile(recording, 8000);
    DSpectr *spectrum = ui.spectrWidget;
    const auto levelAt = [&](QPoint position) {
        move(spectrum, position);
        const QString text = window.pointerReadoutText();
        const int at = text.indexOf(QStringLiteral("L "));
        return at < 0 ? -1000.0 : text.mid(at + 2).section(QLatin1Char(' '), 0, 0).toDouble();
    };
    for (bool log : {false, true}) {
        if (log) {
            for (QAction *action : ui.sonogramWidget->menu()->actions())
                if (action->isCheckable() && action->text() == DSono::tr("Log"))
                    action->trigger();
            QVERIFY(spectrum->curveInDecibels());
        }
        for (SpectrumMode mode : {SpectrumMode::Current, SpectrumMode::Mean, SpectrumMode::Peak}) {
            for (QAction *action : spectrum->modeMenu->actions())
                if (action->data().toInt() == int(mode))
                    action->trigger();
            QCOMPARE(spectrum->currentMode(), mode);
            const QString name = QStringLiteral("log %1, mode %2").arg(log).arg(int(mode));
            move(spectrum, {320, 60});
            QVERIFY2(window.pointerReadoutText().startsWith(QStringLiteral("F 1000 Hz   L ")), qPrintable(name));
            for (int y : {8, 60, spectrum->height() - 5}) {
                const double level = levelAt({320, y});
                QVERIFY2(std::abs(level - 60.0) < 0.5, qPrintable(name + QStringLiteral(": %1").arg(level)));
            }
            QVERIFY2(levelAt({128, 60}) < 30.0, qPrintable(name));
        }
    }
}

TARVIX_WINDOW_TEST_MAIN(TestReadouts)
#include "test_readouts.moc"
