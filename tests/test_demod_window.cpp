// Demodulation in the real main window: D on a block holding one generated burst shows its bits
// in the panel (and copies them), lays them under their symbols in the strip, switches the
// detector to the class's mode and draws over it; noise says "no coding"; with no result the
// detector draws what it drew before. The panel's overrides give what the command line gives
// with the same options; a long span is worked on in the background, shown and cancelled in the
// status bar.
#include "busyindicator.h"
#include "clirun.h"
#include "dbitstrip.h"
#include "ddemodpanel.h"
#include "linecoding.h"
#include "mainwindow.h"
#include "mouseevents.h"
#include "packetrecording.h"
#include "spandemodulator.h"
#include "testfiles.h"
#include "windowtestmain.h"

#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>
#include <QDockWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <complex>
#include <memory>

namespace {

constexpr int rate = 250000;
constexpr double symbolRate = 5000;          // 50 samples a symbol
constexpr double perSymbol = rate / symbolRate;
constexpr qint64 burstStart = 3000;
const QString packet = QStringLiteral("10110011100010111101");
const QString packetHex = QStringLiteral("b38bd");  // 1011 0011 1000 1011 1101
constexpr double Pi = 3.14159265358979323846;

enum class Keying { Ook, Fsk, Noise };

// A 16-bit recording: noise, with the packet keyed at burstStart (nrz, one bit a symbol).
QByteArray recording(Keying keying, int samples)
{
    PacketRecording::Random random(11);
    QByteArray bytes;
    double phase = 0.0;
    for (int n = 0; n < samples; ++n) {
        std::complex<double> s = 0.0;
        const qint64 k = n - burstStart;
        if (keying != Keying::Noise && k >= 0 && k < qint64(packet.size() * perSymbol)) {
            const bool one = packet.at(int(double(k) / perSymbol)) == QLatin1Char('1');
            const double f = keying == Keying::Fsk ? 30000.0 + (one ? 20000.0 : -20000.0) : 30000.0;
            phase += 2 * Pi * f / rate;
            if (keying == Keying::Fsk || one)
                s = std::polar(8000.0, phase);
        }
        for (double component : {s.real() + 300 * random.gaussian(), s.imag() + 300 * random.gaussian()}) {
            const qint16 value = qint16(std::lround(component));
            bytes.append(char(value & 0xff));
            bytes.append(char((value >> 8) & 0xff));
        }
    }
    return bytes;
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<MainWindow> window;

    bool open(Keying keying, int blockSize = 8000)
    {
        path = dir.filePath(QStringLiteral("burst.sgn"));
        if (!writeFile(path, recording(keying, blockSize)))
            return false;
        window = std::make_unique<MainWindow>();
        const Ui_MainWindow &ui = window->form();
        ui.numBlockLineEdit->setText(QStringLiteral("0"));
        ui.sizeBlockLineEdit->setText(QString::number(blockSize));
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        window->openSignalFile(path, rate);
        return window->currentBlock().size() == blockSize;
    }

    DDetector *detector() const { return window->form().detectorWidget; }
    DDemodPanel *panel() const { return window->demodPanel(); }
    DBitStrip *strip() const { return window->bitStrip(); }

    void pressD() { QTest::keyClick(window.get(), Qt::Key_D); }
};

} // namespace

class TestDemodWindow : public QObject
{
    Q_OBJECT

private slots:
    void dOnTheBlockShowsTheBurstsBitsAndCopiesThem();
    void stripBitsLieUnderTheirSymbols();
    void detectorTakesTheClassesMode();
    void withNoResultTheDetectorDrawsAsBefore();
    void overlayDrawsTheThresholdAndLevelsOnTheTrace();
    void noiseSaysNoCoding();
    void dTakesTheSpanBetweenTheMeasuringCursors();
    void hoveringABitHighlightsItsSamples();
    void aLongSpanIsDemodulatedOnTheWorker();
    void aBurstElsewhereMovesTheBlockAndUsesItsMeasurements();
    void overridesGiveWhatTheCommandLineGives();
    void overridesStayUntilAutoAndRefuseABadRate();
    void aLongSpanShowsOneBusyDisplayWhoseCancelStopsIt();
};

void TestDemodWindow::dOnTheBlockShowsTheBurstsBitsAndCopiesThem()
{
    Fixture f;
    QVERIFY(f.open(Keying::Ook));
    QVERIFY(!f.window->demodDockWidget()->isVisible());
    QVERIFY(!f.strip()->isVisible());
    f.pressD();
    QVERIFY(f.window->spanDemodulator()->hasResult());
    QVERIFY(f.window->demodDockWidget()->isVisible());
    QCOMPARE(f.panel()->classText(), QStringLiteral("ook"));
    QCOMPARE(f.panel()->codingText(), QStringLiteral("nrz"));
    QCOMPARE(f.panel()->rowsShown(), packet + QStringLiteral("  ") + packetHex);
    const double shownRate = f.panel()->rateText().section(QLatin1Char(' '), 0, 0).toDouble();
    QVERIFY2(std::abs(shownRate - symbolRate) < 0.01 * symbolRate, qPrintable(f.panel()->rateText()));

    QApplication::clipboard()->clear();
    QTest::mouseClick(f.panel()->copyBitsButton(), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), packet);
    QTest::mouseClick(f.panel()->copyHexButton(), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), packetHex);
}

void TestDemodWindow::stripBitsLieUnderTheirSymbols()
{
    for (Keying keying : {Keying::Ook, Keying::Fsk}) {
        Fixture f;
        QVERIFY(f.open(keying));
        f.pressD();
        QVERIFY(f.strip()->isVisible());
        QCOMPARE(f.strip()->bitCount(), packet.size());
        // The strip spans the detector's picture exactly, so its columns are the trace's.
        QCOMPARE(f.strip()->mapTo(f.window.get(), QPoint(0, 0)).x(), f.detector()->mapTo(f.window.get(), QPoint(0, 0)).x());
        QCOMPARE(f.strip()->width(), f.detector()->width());
        const TraceScale scale = f.detector()->traceScale();
        for (int bit : {0, packet.size() - 1}) {
            const BitSpan span = f.strip()->bitSpan(bit);
            const QPair<int, int> columns = f.strip()->bitColumns(bit);
            // Drawn where the detector draws the bit's samples...
            QVERIFY(std::abs(columns.first - scale.x(double(span.start))) <= 1.0);
            QVERIFY(std::abs(columns.second - scale.x(double(span.start + span.samples))) <= 1.0);
            // ... and those are the samples the bit was sent in, within a quarter of a symbol.
            const double sent = burstStart + bit * perSymbol;
            QVERIFY2(std::abs(double(span.start) - sent) < perSymbol / 4, qPrintable(QString::number(span.start)));
            QVERIFY(std::abs(double(span.samples) - perSymbol) < perSymbol / 4);
            const int centre = (columns.first + columns.second) / 2;
            QCOMPARE(f.strip()->bitAt(centre), bit);
            QVERIFY(std::abs(centre - scale.x(sent + perSymbol / 2)) <= 2.0);
        }
    }
}

void TestDemodWindow::detectorTakesTheClassesMode()
{
    const struct
    {
        Keying keying;
        Qt::Key before;
        DetectorMode mode;
        const char *modulation;
    } cases[] = {
        {Keying::Ook, Qt::Key_P, DetectorMode::Amplitude, "ook"},
        {Keying::Fsk, Qt::Key_A, DetectorMode::Frequency, "fsk"},
    };
    for (const auto &c : cases) {
        Fixture f;
        QVERIFY(f.open(c.keying));
        QTest::keyClick(f.window.get(), c.before);
        QVERIFY(f.detector()->currentMode() != c.mode);
        f.pressD();
        QCOMPARE(f.panel()->classText(), QLatin1String(c.modulation));
        QCOMPARE(f.panel()->rowsShown().section(QLatin1Char(' '), 0, 0), packet);
        QCOMPARE(f.detector()->currentMode(), c.mode);
        QVERIFY(f.detector()->shownDemodulation() != nullptr);
    }
    Fixture f;
    QVERIFY(f.open(Keying::Fsk));
    f.pressD();
    // The tones 20 kHz from their middle, within 1 %.
    const QString deviation = f.panel()->deviationText();
    const double hz = QString(deviation).remove(QRegularExpression(QStringLiteral("[^0-9.]"))).toDouble();
    QVERIFY2(std::abs(hz - 20000) <= 200, qPrintable(deviation));
}

void TestDemodWindow::withNoResultTheDetectorDrawsAsBefore()
{
    Fixture f;
    QVERIFY(f.open(Keying::Ook));
    QTest::keyClick(f.window.get(), Qt::Key_A);
    const QImage before = f.detector()->grab().toImage();
    f.pressD();
    // The overlay is there to see...
    const SpanDemodulation *shown = f.detector()->shownDemodulation();
    QVERIFY(shown != nullptr);
    const QImage with = f.detector()->grab().toImage();
    f.detector()->setDemodulation(nullptr);
    QVERIFY(f.detector()->grab().toImage() != with);
    f.detector()->setDemodulation(shown);
    // ... and a new block (the same samples again) takes it away, leaving the picture as it was.
    f.window->readBlock(0, f.window->currentBlock().size());
    QVERIFY(!f.window->spanDemodulator()->hasResult());
    QVERIFY(!f.strip()->isVisible());
    // The strip's room goes back to the trace once the layout has run.
    QTRY_COMPARE(f.detector()->height(), before.height());
    QCOMPARE(f.detector()->grab().toImage(), before);
}

void TestDemodWindow::overlayDrawsTheThresholdAndLevelsOnTheTrace()
{
    Fixture f;
    QVERIFY(f.open(Keying::Ook));
    f.pressD();
    const SpanDemodulation &span = f.window->spanDemodulator()->result();
    const TraceScale scale = f.detector()->traceScale();
    const QImage picture = f.detector()->grab().toImage();
    // Counts the pixels of one colour on row y between two block samples.
    const auto countOn = [&](double value, QRgb colour, double from, double to) {
        const int y = int(std::lround(scale.y(value)));
        int count = 0;
        for (int x = int(scale.x(from)) + 1; x < int(scale.x(to)) - 1; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                count += y + dy >= 0 && y + dy < picture.height() && (picture.pixel(x, y + dy) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return count;
    };
    const double middle = 0.5 * (span.result.lowLevel + span.result.highLevel);
    // The envelope's on level is the 8000 the burst was made with, and the threshold half of it.
    QVERIFY2(std::abs(span.result.highLevel - 8000) < 800, qPrintable(QString::number(span.result.highLevel)));
    const double burstEnd = burstStart + packet.size() * perSymbol;
    QVERIFY(countOn(middle, qRgb(255, 170, 0), burstStart, burstEnd) > 10);
    // The decided levels are drawn at the on level over the ones, and nowhere before the burst.
    QVERIFY(countOn(span.result.highLevel, qRgb(0, 220, 255), burstStart, burstEnd) > 10);
    QCOMPARE(countOn(span.result.highLevel, qRgb(0, 220, 255), 0, burstStart - perSymbol), 0);
}

void TestDemodWindow::noiseSaysNoCoding()
{
    Fixture f;
    QVERIFY(f.open(Keying::Noise));
    const QImage before = f.detector()->grab().toImage();
    f.pressD();
    QVERIFY(f.window->spanDemodulator()->hasResult());
    QVERIFY(f.window->demodDockWidget()->isVisible());
    QCOMPARE(f.panel()->codingText(), QStringLiteral("no coding"));
    QVERIFY(!f.panel()->copyBitsButton()->isEnabled());
    QVERIFY(!f.panel()->copyHexButton()->isEnabled());
    QVERIFY(!f.strip()->isVisible());
    QVERIFY(f.detector()->shownDemodulation() == nullptr);
    QCOMPARE(f.detector()->grab().toImage(), before);
}

void TestDemodWindow::dTakesTheSpanBetweenTheMeasuringCursors()
{
    Fixture f;
    QVERIFY(f.open(Keying::Ook));
    DSono *sono = f.window->form().sonogramWidget;
    // Alt+drag from frame row 4 to row 9: samples 2048 .. 4608 at 512 samples a row, the burst inside.
    move(sono, QPoint(20, 4), Qt::NoButton, Qt::AltModifier);
    press(sono, QPoint(20, 4), Qt::AltModifier);
    move(sono, QPoint(20, 9), Qt::LeftButton, Qt::AltModifier);
    release(sono, QPoint(20, 9));
    qint64 first = 0, last = 0;
    QVERIFY(sono->measuredSpan(first, last));
    f.pressD();
    const SpanDemodulation &span = f.window->spanDemodulator()->result();
    QCOMPARE(span.start, first);
    QCOMPARE(span.samples, last - first);
    QVERIFY(first < burstStart && last > burstStart + qint64(packet.size() * perSymbol));
    QCOMPARE(QString::fromStdString(span.result.rows.at(0)), packet);
}

void TestDemodWindow::hoveringABitHighlightsItsSamples()
{
    Fixture f;
    QVERIFY(f.open(Keying::Ook));
    f.pressD();
    const int bit = 5;
    const QPair<int, int> columns = f.strip()->bitColumns(bit);
    move(f.strip(), QPoint((columns.first + columns.second) / 2, 3));
    const BitSpan span = f.strip()->bitSpan(bit);
    QCOMPARE(f.detector()->demodHighlightStart(), span.start);
    QCOMPARE(f.detector()->demodHighlightSamples(), span.samples);
    DSono *sono = f.window->form().sonogramWidget;
    QCOMPARE(sono->highlightedFirst(), span.start);
    QCOMPARE(sono->highlightedCount(), span.samples);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(f.strip(), &leave);
    QCOMPARE(f.detector()->demodHighlightSamples(), qint64(0));
    QCOMPARE(sono->highlightedCount(), qint64(0));
}

void TestDemodWindow::aLongSpanIsDemodulatedOnTheWorker()
{
    Fixture f;
    const int blockSize = int(SpanDemodulator::kInlineLimit) + 5000;
    QVERIFY(f.open(Keying::Ook, blockSize));
    f.pressD();
    // The status bar shows it, with a Cancel, once it has run for the indicator's delay.
    BusyIndicator *busy = f.window->demodBusyIndicator();
    QCOMPARE(busy->parentWidget(), f.window->statusBar());
    QVERIFY(busy->hasJob());
    QCOMPARE(busy->text(), QStringLiteral("Demodulating"));
    QVERIFY(!busy->findChild<QToolButton *>()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(f.window->spanDemodulator()->hasResult(), 20000);
    QVERIFY(!busy->hasJob());
    QCOMPARE(f.panel()->rowsShown(), packet + QStringLiteral("  ") + packetHex);
    QVERIFY(f.strip()->isVisible());
}

void TestDemodWindow::aBurstElsewhereMovesTheBlockAndUsesItsMeasurements()
{
    Fixture f;
    QVERIFY(f.open(Keying::Fsk));
    f.window->readBlock(5000, 2000);
    QCOMPARE(f.window->currentFirstSample(), qint64(5000));
    Burst burst;
    burst.modulation = Modulation::Fsk;
    burst.offsetHz = 30000;
    burst.bandwidthHz = 60000;
    // Inverted, the burst lies at -30 kHz, and a shift of 10 kHz takes it on to -40 kHz.
    QCOMPARE(hintOfBurst(burst, true, 10000).offsetHz, -40000.0);
    f.window->demodulateSpan(burstStart - 200, qint64(packet.size() * perSymbol) + 400, hintOfBurst(burst, false, 0));
    QVERIFY(f.window->currentFirstSample() <= burstStart - 200);
    QVERIFY(f.window->spanDemodulator()->hasResult());
    const SpanDemodulation &span = f.window->spanDemodulator()->result();
    QCOMPARE(span.start + f.window->currentFirstSample(), burstStart - 200);
    QCOMPARE(QString::fromStdString(span.result.rows.at(0)), packet);
    QCOMPARE(f.detector()->currentMode(), DetectorMode::Frequency);
    // The threshold sits on the trace at the tones' middle, 30 kHz: the trace draws
    // -3000 · 2π · f / rate for a tone at f.
    const double threshold = traceValueOf(span, 0.5 * (span.result.lowLevel + span.result.highLevel));
    const double expected = -3000.0 * 2 * Pi * 30000.0 / rate;
    QVERIFY2(std::abs(threshold - expected) < 0.05 * std::abs(expected), qPrintable(QString::number(threshold)));
}

namespace {

struct Overrides
{
    const char *modulation;  // as the command line and the panel's list spell it; "" for Auto
    const char *coding;
    const char *rate;
};

void choose(QComboBox *box, const QString &word)
{
    const int index = word.isEmpty() ? 0 : box->findText(word);
    QVERIFY2(index >= 0, qPrintable(word));
    box->setCurrentIndex(index);
}

void typeRate(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

// The panel set to o, one control after another as a user would.
void chooseOverrides(DDemodPanel *panel, const Overrides &o)
{
    choose(panel->modulationOverride(), QLatin1String(o.modulation));
    choose(panel->codingOverride(), QLatin1String(o.coding));
    typeRate(panel->rateOverride(), QLatin1String(o.rate));
}

// tarvix-cli demod of the whole 8000-sample recording with the same options, as JSON.
QJsonObject cliDemod(const QString &path, const Overrides &o)
{
    QStringList arguments{QStringLiteral("demod"), QStringLiteral("--json"), QStringLiteral("-r"), QString::number(rate),
                          QStringLiteral("--format"), QStringLiteral("cs16"), QStringLiteral("--start"), QStringLiteral("0"),
                          QStringLiteral("--size"), QStringLiteral("8000")};
    if (*o.modulation)
        arguments << QStringLiteral("--modulation") << QLatin1String(o.modulation);
    if (*o.coding)
        arguments << QStringLiteral("--coding") << QLatin1String(o.coding);
    if (*o.rate)
        arguments << QStringLiteral("--symbol-rate") << QLatin1String(o.rate);
    const Run run = runCli(arguments << path);
    const QVector<QJsonObject> lines = jsonLines(run.out);
    return lines.size() == 1 ? lines.first() : QJsonObject();
}

QStringList rowsOf(const Demodulation &d)
{
    QStringList rows;
    for (const std::string &row : d.rows)
        rows << QString::fromStdString(row);
    return rows;
}

} // namespace

// Each override, and several together, give the window the class, coding and rows the command
// line gives with the same options; a rate of twice the sent one reads every bit twice.
void TestDemodWindow::overridesGiveWhatTheCommandLineGives()
{
    Fixture f;
    QVERIFY(f.open(Keying::Ook));
    f.pressD();
    QCOMPARE(f.panel()->rowsShown(), packet + QStringLiteral("  ") + packetHex);
    const Overrides cases[] = {
        {"", "", "10000"},          {"", "manchester", ""},     {"", "pwm", ""},
        {"fsk", "", ""},            {"", "", "2500"},           {"ook", "manchester", "2500"},
        {"ook", "nrz", "10000"},    {"psk", "nrz", ""},
    };
    for (const Overrides &o : cases) {
        const QString name = QStringLiteral("%1/%2/%3").arg(o.modulation, o.coding, o.rate);
        chooseOverrides(f.panel(), o);
        QVERIFY2(f.window->spanDemodulator()->hasResult(), qPrintable(name));
        const Demodulation &shown = f.window->spanDemodulator()->result().result;
        const QJsonObject cli = cliDemod(f.path, o);
        QVERIFY2(!cli.isEmpty(), qPrintable(name));
        QCOMPARE(modulationName(shown.modulation), cli.value(QStringLiteral("modulation")).toString());
        QCOMPARE(lineCodingName(shown.coding), cli.value(QStringLiteral("coding")).toString());
        QStringList cliRows;
        for (const QJsonValue &row : cli.value(QStringLiteral("rows")).toArray())
            cliRows << row.toString();
        QVERIFY2(rowsOf(shown) == cliRows, qPrintable(name + QStringLiteral(": ") + rowsOf(shown).join(' ') + " vs "
                                                      + cliRows.join(' ')));
        QCOMPARE(f.panel()->classText(), cli.value(QStringLiteral("modulation")).toString());
    }
    chooseOverrides(f.panel(), Overrides{"", "", "10000"});
    QString doubled;
    for (QChar bit : packet)
        doubled += QString(2, bit);
    QCOMPARE(rowsOf(f.window->spanDemodulator()->result().result), QStringList{doubled});
    QCOMPARE(f.panel()->rateText(), QStringLiteral("10000.0 Bd"));
}

// Overrides apply to the next span too, until each is back at Auto; a rate that is no rate
// above 0 is refused and the field shows the rate in force.
void TestDemodWindow::overridesStayUntilAutoAndRefuseABadRate()
{
    Fixture f;
    QVERIFY(f.open(Keying::Ook));
    QSignalSpy changed(f.window->spanDemodulator(), &SpanDemodulator::changed);
    // Chosen before any span: nothing to demodulate yet.
    chooseOverrides(f.panel(), Overrides{"ook", "nrz", "10000"});
    QCOMPARE(changed.count(), 0);
    QString doubled;
    for (QChar bit : packet)
        doubled += QString(2, bit);
    f.pressD();
    QCOMPARE(f.panel()->rowsShown().section(QLatin1Char(' '), 0, 0), doubled);
    // A new block, and D again: the same overrides.
    f.window->readBlock(0, 8000);
    QVERIFY(!f.window->spanDemodulator()->hasResult());
    f.pressD();
    QCOMPARE(f.panel()->rowsShown().section(QLatin1Char(' '), 0, 0), doubled);

    for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-5000")}) {
        changed.clear();
        typeRate(f.panel()->rateOverride(), bad);
        QCOMPARE(f.panel()->rateOverride()->text(), QStringLiteral("10000"));
        QCOMPARE(changed.count(), 0);
    }
    QCOMPARE(f.window->spanDemodulator()->overrides().symbolRate, 10000.0);

    // Back to Auto, one control at a time: the span's own rate and coding again.
    typeRate(f.panel()->rateOverride(), QString());
    QVERIFY(std::isnan(f.window->spanDemodulator()->overrides().symbolRate));
    chooseOverrides(f.panel(), Overrides{"", "", ""});
    QCOMPARE(f.window->spanDemodulator()->overrides().modulation, Modulation::Unknown);
    QCOMPARE(f.window->spanDemodulator()->overrides().coding, LineCoding::None);
    QCOMPARE(f.panel()->rowsShown(), packet + QStringLiteral("  ") + packetHex);
    QCOMPARE(f.panel()->codingText(), QStringLiteral("nrz"));
}

// The status bar's Cancel stops the worker: the panel keeps what it showed, the status bar says
// why, nothing comes in later, and D works again.
void TestDemodWindow::aLongSpanShowsOneBusyDisplayWhoseCancelStopsIt()
{
    Fixture f;
    const int blockSize = int(SpanDemodulator::kInlineLimit) + 5000;
    QVERIFY(f.open(Keying::Ook, blockSize));
    SpanDemodulator *demodulator = f.window->spanDemodulator();
    QSignalSpy running(demodulator, &SpanDemodulator::runningChanged);
    f.pressD();
    BusyIndicator *busy = f.window->demodBusyIndicator();
    QVERIFY(busy->hasJob());
    busy->findChild<QToolButton *>()->click();
    QVERIFY(!demodulator->running());
    QVERIFY(!busy->hasJob());
    QCOMPARE(f.window->feedbackText(), QStringLiteral("Demodulation cancelled"));
    // Begun, cancelled, and the worker's own end.
    QTRY_COMPARE_WITH_TIMEOUT(running.count(), 3, 20000);
    QTest::qWait(50);
    QVERIFY(!demodulator->hasResult());
    QVERIFY(!f.window->demodDockWidget()->isVisible());

    f.pressD();
    QVERIFY(busy->hasJob());
    QTRY_VERIFY_WITH_TIMEOUT(demodulator->hasResult(), 20000);
    QCOMPARE(f.panel()->rowsShown(), packet + QStringLiteral("  ") + packetHex);
    QVERIFY(!busy->hasJob());
}

TARVIX_WINDOW_TEST_MAIN(TestDemodWindow)
#include "test_demod_window.moc"
