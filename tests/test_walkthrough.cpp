// A user's session on the demo recording, driven through the real main window the way a
// person would use it: keys, clicks, menus and the window's own dialogs answered by the test.
#include "demolayout.h"
#include "mouseevents.h"
#include "mainwindow.h"
#include "userprompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <memory>

namespace {

// Resolves the demo folder from the TARVIX_DEMO_DIR definition; main copies the files from here
// into a scratch folder, so deleting a marker later edits only the copy.
QString demoFolder() { return QString::fromLocal8Bit(TARVIX_DEMO_DIR); }

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing marker file shows up as a
    // mismatch in the comparison instead of an error here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bin holding the most energy over all frames of the block.
int strongestBin(const QVector<float> &frameData, int windowSize)
{
    // frameData holds whole frames of windowSize values back to back; the integer division drops
    // any partial tail, e.g. 200000 values with windowSize 512 give 390 frames and 320 ignored
    // values.
    QVector<double> sums(windowSize, 0.0);
    const int frames = frameData.size() / windowSize;
    for (int k = 0; k < frames; ++k)
        for (int b = 0; b < windowSize; ++b)
            sums[b] += frameData[k * windowSize + b];
    // max_element returns the first of equal sums, so ties resolve to the lowest bin.
    return int(std::max_element(sums.begin(), sums.end()) - sums.begin());
}

int countColour(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Each scan line is read as QRgb values, so the image is taken to have 32 bits per pixel.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xffffff) == (colour & 0xffffff);
    }
    return count;
}

QVector<int> positionsOf(const MarkerList &markers)
{
    QVector<int> positions;
    // Positions keep the markers' order, so comparing with an expected list also checks the order.
    for (const MarkerRecord &marker : markers)
        positions << marker.position;
    return positions;
}

} // namespace

// One test slot drives a single window through every step in sequence; the steps share the window
// and the collected message texts, and each relies on the state the previous one left behind.
class WalkThrough : public QObject
{
    Q_OBJECT

public:
    // folder is the scratch folder that main filled with the demo files.
    explicit WalkThrough(const QString &folder) : folder(folder) {}

private slots:
    void aSessionOnTheDemoRecording();
    // Clears the prompt handlers installed by the session, since they capture this object.
    void cleanupTestCase() { UserPrompts::resetHandlers(); }

private:
    void startsWithTheRecordingFromTheCommandLine();
    void stepsBlocksWithTheArrowKeys();
    void changesTheBlockSize();
    void invertsAndRestores();
    void findsThePreambleBursts();
    void showsTheMarkerFile();
    void deletesOneMarkerInTheDetector();
    void retunesToTheCarrier();
    void measuresWithAltDrag();
    void switchesTheSpectrumToPeak();
    void savesTheBlockAndReadsItBack();
    void dropsTheRecordingAndStepsToTheNextFile();
    void restartsWithTheSettings();

    QString path(const QString &name) const { return folder + QLatin1Char('/') + name; }
    // Keys go to the main window itself, so they act as window shortcuts rather than typing into a
    // child.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
    }

    QString folder;
    // Held by pointer so restartsWithTheSettings can destroy it and build a fresh window.
    std::unique_ptr<MainWindow> window;
    // Texts of the message boxes the window would show, recorded by the handler instead.
    QStringList messages;
};

void WalkThrough::aSessionOnTheDemoRecording()
{
    // Message boxes are answered by recording their text, so the preamble search's report can be
    // compared.
    UserPrompts::setMessageHandler([this](QWidget *, QMessageBox::Icon, const QString &, const QString &text) {
        messages << text;
    });
    // The format is given on the command line, so any dialog run before
    // savesTheBlockAndReadsItBack replaces this handler fails the test.
    UserPrompts::setExecHandler([](QDialog *) {
        // qFail only records the failure; the handler still has to hand the window a dialog
        // result.
        QTest::qFail("the format dialog must not be asked for", __FILE__, __LINE__);
        return int(QDialog::Rejected);
    });

    startsWithTheRecordingFromTheCommandLine();
    // A failed QVERIFY or QCOMPARE returns only from the step itself, so the session checks after
    // each step and stops at the first failure; later steps would otherwise run on a broken state.
    if (QTest::currentTestFailed())
        return;
    stepsBlocksWithTheArrowKeys();
    if (QTest::currentTestFailed())
        return;
    changesTheBlockSize();
    if (QTest::currentTestFailed())
        return;
    invertsAndRestores();
    if (QTest::currentTestFailed())
        return;
    findsThePreambleBursts();
    if (QTest::currentTestFailed())
        return;
    showsTheMarkerFile();
    if (QTest::currentTestFailed())
        return;
    deletesOneMarkerInTheDetector();
    if (QTest::currentTestFailed())
        return;
    retunesToTheCarrier();
    if (QTest::currentTestFailed())
        return;
    measuresWithAltDrag();
    if (QTest::currentTestFailed())
        return;
    switchesTheSpectrumToPeak();
    if (QTest::currentTestFailed())
        return;
    savesTheBlockAndReadsItBack();
    if (QTest::currentTestFailed())
        return;
    dropsTheRecordingAndStepsToTheNextFile();
    if (QTest::currentTestFailed())
        return;
    restartsWithTheSettings();
    if (QTest::currentTestFailed())
        return;
}

void WalkThrough::startsWithTheRecordingFromTheCommandLine()
{
    // Built after main gave the application the demo arguments, so it opens demo.sgn at 48000 Hz
    // on construction.
    window = std::make_unique<MainWindow>();
    window->show();
    QApplication::setActiveWindow(window.get());
    // Key clicks need an active window to reach it.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    const Ui_MainWindow &ui = window->form();
    QCOMPARE(window->windowTitle(), QStringLiteral("demo.sgn - Tarvix"));
    QCOMPARE(ui.label_fsv->text(), QStringLiteral("48000 Hz"));
    // Ten seconds at 48000 Hz is 480000 samples, the length the arrow-key steps below are clamped
    // to.
    QCOMPARE(ui.label_tsv->text(), QStringLiteral("00:00:10.000"));
    QCOMPARE(ui.sizeBlockLineEdit->text(), QStringLiteral("200000"));
    QCOMPARE(window->currentBlock().size(), 200000);
    QVERIFY(ui.blockFrame->isEnabled());
    QVERIFY(ui.frameCFreq->isEnabled());
    QVERIFY(ui.actionLockBrightness->isEnabled());
    // The frame data holds one value per block sample.
    QCOMPARE(window->currentFrameData().size(), 200000);
}

void WalkThrough::stepsBlocksWithTheArrowKeys()
{
    const Ui_MainWindow &ui = window->form();
    const Complex32f atStart = window->currentBlock().at(0);
    // An arrow key "clicks" its tool button, which lets go of it a moment later.
    press(Qt::Key_Right);
    // The start field shows the first sample of the block: one step right from 0 with size 200000.
    QTRY_COMPARE(ui.numBlockLineEdit->text(), QStringLiteral("200000"));
    QCOMPARE(window->currentFirstSample(), qint64(200000));
    press(Qt::Key_Right);  // 200000 + 2·200000 is not below 480000: the last block ends the file
    // A step from 200000 would start at 400000, but 400000 + 200000 passes 480000, so the block is
    // placed to end the file: 480000 − 200000 = 280000.
    QTRY_COMPARE(window->currentFirstSample(), qint64(280000));
    press(Qt::Key_Left);
    // From 280000 back by 200000 gives 80000; the next step left would reach −120000 and stops at
    // 0.
    QTRY_COMPARE(window->currentFirstSample(), qint64(80000));
    press(Qt::Key_Left);
    QTRY_COMPARE(ui.numBlockLineEdit->text(), QStringLiteral("0"));
    // Back at block 0 the first sample matches the one read at the start.
    QCOMPARE(window->currentBlock().at(0).re, atStart.re);
    QCOMPARE(window->currentBlock().at(0).im, atStart.im);
}

void WalkThrough::changesTheBlockSize()
{
    const Ui_MainWindow &ui = window->form();
    ui.sizeBlockLineEdit->setFocus();
    // Selecting all first makes the typed digits replace the old size.
    ui.sizeBlockLineEdit->selectAll();
    QTest::keyClicks(ui.sizeBlockLineEdit, QStringLiteral("250000"));
    QTest::keyClick(ui.sizeBlockLineEdit, Qt::Key_Return);
    // Checked straight after Return, with no waiting.
    QCOMPARE(window->currentBlock().size(), 250000);
    QCOMPARE(ui.sizeBlockLineEdit->text(), QStringLiteral("250000"));
    // The focus goes back to the window, so the arrow keys step blocks again.
    QVERIFY(!ui.sizeBlockLineEdit->hasFocus());
}

void WalkThrough::invertsAndRestores()
{
    const Ui_MainWindow &ui = window->form();
    const SampleBlock before = window->currentBlock();
    QTest::mouseClick(ui.checkBoxInv, Qt::LeftButton);
    QVERIFY(ui.checkBoxInv->isChecked());
    QCOMPARE(window->currentBlock().at(1000).re, before.at(1000).re);
    // Inverting keeps the real part and negates the imaginary part, checked on sample 1000.
    QCOMPARE(window->currentBlock().at(1000).im, -before.at(1000).im);
    QTest::mouseClick(ui.checkBoxInv, Qt::LeftButton);
    QVERIFY(!ui.checkBoxInv->isChecked());
    // A second click gives back the untouched samples.
    QCOMPARE(window->currentBlock().at(1000).im, before.at(1000).im);
}

void WalkThrough::findsThePreambleBursts()
{
    const Ui_MainWindow &ui = window->form();
    // The Open dialog is answered with the copied preamble file.
    UserPrompts::setOpenFileHandler([this](QWidget *, const QString &, const QString &, const QString &) {
        return path(QStringLiteral("preamble.pre"));
    });
    ui.actionPreamble->trigger();
    QCOMPARE(window->currentPreambleFile(), path(QStringLiteral("preamble.pre")));

    messages.clear();
    // Space runs the search on the current block, 0 .. 250000 after the size change.
    press(Qt::Key_Space);
    // The block 0 .. 250000 holds the bursts at 40000, 120000 and 230000.
    QCOMPARE(messages, QStringList{QStringLiteral("Found 3 preamble")});
    const QVector<int> expected{DemoLayout::BurstStarts[0], DemoLayout::BurstStarts[1], DemoLayout::BurstStarts[2]};
    QCOMPARE(positionsOf(ui.sonogramWidget->shownMarkers()), expected);
    QCOMPARE(positionsOf(ui.detectorWidget->shownMarkers()), expected);
    // After the search the detector shows the correlation.
    QCOMPARE(ui.detectorWidget->currentMode(), DetectorMode::Correlation);
}

void WalkThrough::showsTheMarkerFile()
{
    const Ui_MainWindow &ui = window->form();
    // M checks the "Markers" action, which loads demo.pos next to the recording.
    press(Qt::Key_M);
    QVERIFY(ui.actionPos->isChecked());
    QCOMPARE(window->currentFileMarkers().size(), DemoLayout::MarkerCount);
    // Of the four markers in the file, the first three lie in this block.
    const QVector<int> expected{DemoLayout::BurstStarts[0], DemoLayout::BurstStarts[1], DemoLayout::BurstStarts[2]};
    QCOMPARE(positionsOf(ui.sonogramWidget->shownMarkers()), expected);
    QCOMPARE(positionsOf(ui.detectorWidget->shownMarkers()), expected);
    // Marker colours are compared as QRgb values, so the file's colour names must resolve to
    // these.
    QCOMPARE(ui.sonogramWidget->shownMarkers().at(0).color, QColor(QStringLiteral("#ff0000")).rgb());
    QCOMPARE(ui.sonogramWidget->shownMarkers().at(1).color, QColor(QStringLiteral("#00a0ff")).rgb());
    // Two colour groups in the drop-down of "Markers".
    QCOMPARE(window->currentMarkerMenu()->actions().size(), 2);
}

void WalkThrough::deletesOneMarkerInTheDetector()
{
    const Ui_MainWindow &ui = window->form();
    DDetector *detector = ui.detectorWidget;
    press(Qt::Key_A);  // markers cannot be picked on a correlation
    QCOMPARE(detector->currentMode(), DetectorMode::Amplitude);

    const QByteArray before = readAll(path(QStringLiteral("demo.pos")));
    const int target = DemoLayout::BurstStarts[1];
    // Maps the marker's sample to a detector column, e.g. 250000 samples over 1000 pixels is 250
    // per pixel, putting 120000 at x = 480.
    const double samplesPerPixel = double(window->currentBlock().size()) / detector->width();
    const int x = int(target / samplesPerPixel);
    // The drag spans 4 pixels around the marker and nearly the whole height, so it selects that
    // marker only.
    QTest::mousePress(detector, Qt::LeftButton, Qt::NoModifier, QPoint(x - 2, 5));
    sendMouse(detector, QEvent::MouseMove, QPoint(x + 2, detector->height() - 5), Qt::NoButton, Qt::LeftButton,
              Qt::NoModifier);
    QTest::mouseRelease(detector, Qt::LeftButton, Qt::NoModifier, QPoint(x + 2, detector->height() - 5));

    int removals = 0;
    // Connected after the drag, so only the Delete key's removal is counted.
    connect(detector, &DDetector::markersToRemove, this, [&removals](QVector<quint64> &) { ++removals; });
    QTest::keyClick(detector, Qt::Key_Delete);
    QCOMPARE(removals, 1);

    QByteArray expected = before;
    // A marker line in the file is "position colour label"; the QVERIFY makes sure indexOf finds
    // it before it is removed.
    const QByteArray line = QByteArray::number(target) + " #00a0ff Start\n";
    QVERIFY(expected.contains(line));
    expected.remove(expected.indexOf(line), line.size());
    QCOMPARE(readAll(path(QStringLiteral("demo.pos"))), expected);
    // The window's list of file markers loses the same one.
    QCOMPARE(window->currentFileMarkers().size(), DemoLayout::MarkerCount - 1);
    QCOMPARE(positionsOf(detector->shownMarkers()),
             (QVector<int>{DemoLayout::BurstStarts[0], DemoLayout::BurstStarts[2]}));
}

void WalkThrough::retunesToTheCarrier()
{
    const Ui_MainWindow &ui = window->form();
    // Frames of 512 values over 48000 Hz give 93.75 Hz per bin.
    const int windowSize = 512;
    const double binWidth = double(DemoLayout::SampleRate) / windowSize;
    // Bins run with 0 Hz in the middle, e.g. a carrier at 6000 Hz sits at 256 + int(64.0) = 320.
    const int carrierColumn = windowSize / 2 + int(DemoLayout::CarrierHz / binWidth);
    QCOMPARE(strongestBin(window->currentFrameData(), windowSize), carrierColumn);

    DSono *sono = ui.sonogramWidget;
    // The cursor is moved onto the column before the Ctrl+click there, as a user's mouse would be.
    sendMouse(sono, QEvent::MouseMove, QPoint(carrierColumn, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QTest::mouseClick(sono, Qt::LeftButton, Qt::ControlModifier, QPoint(carrierColumn, 10));
    // Ctrl+click takes the frequency of the clicked column as the new carrier.
    QCOMPARE(ui.spinBoxCFreq->value(), DemoLayout::CarrierHz);
    // The carrier now sits at 0 Hz, the middle of the band.
    QCOMPARE(strongestBin(window->currentFrameData(), windowSize), windowSize / 2);
}

void WalkThrough::measuresWithAltDrag()
{
    const Ui_MainWindow &ui = window->form();
    DSono *sono = ui.sonogramWidget;
    const QPoint from(100, 20), to(200, 80);
    // The first drag has Alt held from the move before the press on.
    sendMouse(sono, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, Qt::AltModifier);
    sendMouse(sono, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    sendMouse(sono, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    sendMouse(sono, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);

    // One sonogram column is 48000 / 512 = 93.75 Hz and one row 512 samples.
    const double binWidth = 48000.0 / 512;
    // Row 80 is frame 80 of the block; the block starts at sample 0.
    QCOMPARE(ui.label_tv->text(), QString::number(80 * 512 * 1000.0 / 48000, 'f', 1));
    QCOMPARE(ui.label_fv->text(), QString::number(int(to.x() * binWidth - 24000)));
    // Rows 20 to 80 span 60 frames, 640.0 ms; columns 100 to 200 span 9375 Hz.
    QCOMPARE(ui.label_dtv->text(), QString::number(60 * 512 * 1000.0 / 48000, 'f', 1));
    QCOMPARE(ui.label_dfv->text(), QString::number(int(100 * binWidth)));

    // Alt held only from the press on: the distances still count from the press.
    const QPoint start(150, 30), end(300, 50);
    // The cursor rests elsewhere without Alt, so the press itself is the first event carrying Alt.
    sendMouse(sono, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    sendMouse(sono, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    sendMouse(sono, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    sendMouse(sono, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
    // Rows 30 to 50 give 20 frames, 213.3 ms; columns 150 to 300 give int(14062.5) = 14062 Hz.
    QCOMPARE(ui.label_dtv->text(), QString::number(20 * 512 * 1000.0 / 48000, 'f', 1));
    QCOMPARE(ui.label_dfv->text(), QString::number(int(150 * binWidth)));
}

void WalkThrough::switchesTheSpectrumToPeak()
{
    const Ui_MainWindow &ui = window->form();
    DSpectr *spectrum = ui.spectrWidget;
    const QRgb chart = spectrum->chartColor().rgb();
    // Chart pixels drawn in the current mode.
    const int currentPixels = countColour(spectrum->grab().toImage(), chart);
    QAction *peak = nullptr;
    // The Peak entry is found by its text; if several match, the last one is used.
    for (QAction *action : spectrum->modeMenu->actions())
        if (action->text() == QStringLiteral("Peak"))
            peak = action;
    QVERIFY(peak);
    peak->trigger();
    QVERIFY(peak->isChecked());
    // The peak over all frames covers at least what one frame covers, and more in this noise.
    QVERIFY(countColour(spectrum->grab().toImage(), chart) > currentPixels);
}

void WalkThrough::savesTheBlockAndReadsItBack()
{
    const Ui_MainWindow &ui = window->form();
    // The save goes to a subfolder of the scratch folder, created here.
    QDir(folder).mkpath(QStringLiteral("saved"));
    const QString saved = path(QStringLiteral("saved/block.raw"));
    QString proposed;
    // Records the name the save dialog is offered and answers with the target path.
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &dir, const QString &) {
        proposed = dir;
        return saved;
    });
    ui.actionSave->trigger();
    QCOMPARE(proposed, path(QStringLiteral("demo(IQ_Fc6000_Fd48000_Sb0).sgn")));

    const SampleBlock shown = window->currentBlock();
    // Each saved sample takes 4 bytes, e.g. 250000 samples give 1000000 bytes.
    QCOMPARE(QFileInfo(saved).size(), qint64(shown.size()) * 4);

    // Open it as a new recording through the Open dialog and the format question.
    UserPrompts::setOpenFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return saved; });
    // Replaces the failing handler: the format dialog now gets 48000 Hz and the second resolution
    // entry, then is accepted.
    UserPrompts::setExecHandler([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("sampleRateLineEdit"))->setText(QStringLiteral("48000"));
        dialog->findChild<QComboBox *>(QStringLiteral("resolutionComboBox"))->setCurrentIndex(1);
        return int(QDialog::Accepted);
    });
    ui.spinBoxCFreq->setValue(0.0);
    ui.actionOpen->trigger();
    QCOMPARE(window->windowTitle(), QStringLiteral("block.raw - Tarvix"));
    QCOMPARE(window->currentSampleCount(), qint64(shown.size()));
    const SampleBlock reread = window->currentBlock();
    QCOMPARE(reread.size(), shown.size());
    // Every 997th sample is compared.
    for (int i = 0; i < shown.size(); i += 997) {
        // Samples are saved as whole numbers, so each reads back truncated toward zero, e.g. 12.7
        // as 12 and −12.7 as −12.
        QCOMPARE(reread[i].re, float(std::trunc(shown[i].re)));
        QCOMPARE(reread[i].im, float(std::trunc(shown[i].im)));
    }
}

void WalkThrough::dropsTheRecordingAndStepsToTheNextFile()
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path(QStringLiteral("demo.sgn")))});
    // The drop reaches the window because it accepted the drag entering it.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    // The drop below would not reach the window unless the enter event was accepted.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    QCOMPARE(window->windowTitle(), QStringLiteral("demo.sgn - Tarvix"));

    // Ctrl+Right opens the next recording in the folder, demo2.sgn.
    press(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(window->windowTitle(), QStringLiteral("demo2.sgn - Tarvix"));
    // Two seconds at 48000 Hz.
    QCOMPARE(window->form().label_tsv->text(), QStringLiteral("00:00:02.000"));
    QCOMPARE(window->currentSampleCount(), qint64(DemoLayout::Demo2SampleCount));
}

void WalkThrough::restartsWithTheSettings()
{
    const Ui_MainWindow &ui = window->form();
    ui.actionShowGrid->trigger();
    ui.actionZoom->trigger();
    window->resize(1200, 800);
    const QRect geometry = window->geometry();
    // Closing and destroying the window comes before building the next one, which reads back the
    // grid, zoom, size and preamble file.
    window->close();
    window.reset();

    window = std::make_unique<MainWindow>();
    const Ui_MainWindow &again = window->form();
    QVERIFY(again.actionShowGrid->isChecked());
    QVERIFY(again.actionZoom->isChecked());
    QCOMPARE(window->geometry().size(), geometry.size());
    // The preamble file chosen earlier is remembered across the restart.
    QCOMPARE(window->currentPreambleFile(), path(QStringLiteral("preamble.pre")));
    QCOMPARE(window->windowTitle(), QStringLiteral("demo.sgn - Tarvix"));
}

// The window reads its command line from the application's arguments: give it the demo
// recording with "-r 48000", as a user starting Tarvix from a shell would.
int main(int argc, char *argv[])
{
    // The scratch folder and its copies are removed when main returns.
    QTemporaryDir scratch;
    const QStringList files{QStringLiteral("demo.sgn"), QStringLiteral("demo2.sgn"), QStringLiteral("demo.pos"),
                            QStringLiteral("preamble.pre")};
    for (const QString &name : files) {
        // Setup stops before any window exists if a demo file is missing.
        if (!QFile::copy(demoFolder() + QLatin1Char('/') + name, scratch.filePath(name))) {
            fprintf(stderr, "cannot copy the demo file %s\n", qPrintable(name));
            return 1;
        }
    }
    // Test mode points QStandardPaths at test locations, keeping the user's own settings files
    // untouched.
    QStandardPaths::setTestModeEnabled(true);
    QByteArray recording = scratch.filePath(QStringLiteral("demo.sgn")).toLocal8Bit();
    QByteArray option("-r"), rate("48000");
    // QApplication keeps references to count and this array, so both, and the byte arrays behind
    // them, live until main returns; the trailing null is not counted.
    char *arguments[] = {argv[0], recording.data(), option.data(), rate.data(), nullptr};
    int count = 4;
    QApplication app(count, arguments);
    QCoreApplication::setOrganizationName(QStringLiteral("Ostven"));
    // Removing the settings file gives each run default settings, so restartsWithTheSettings sees
    // only what this run stored.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                  QStringLiteral("/Tarvix.ini"));

    WalkThrough test(scratch.path());
    // qExec gets the process's own arguments, so test options are parsed from them while the
    // window saw the demo arguments.
    return QTest::qExec(&test, argc, argv);
}

#include "test_walkthrough.moc"
