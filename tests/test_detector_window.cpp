// The detector inside the real main window: its mode keys work wherever the focus is in the
// window, and a rubber band and Delete in it remove exactly the chosen line of the marker file.
#include "mainwindow.h"
#include "testfiles.h"
#include "windowtestmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

constexpr int blockSize = 4000;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A 16-bit recording of a slow tone, so every detector mode has something to draw.
QByteArray toneRecording(int samples)
{
    QByteArray bytes;
    for (int n = 0; n < samples; ++n) {
        const double phase = 2.0 * M_PI * 0.01 * n;
        for (double component : {std::cos(phase), std::sin(phase)}) {
            const qint16 value = static_cast<qint16>(std::lround(8000.0 * component));
            bytes.append(static_cast<char>(value & 0xff));
            bytes.append(static_cast<char>((value >> 8) & 0xff));
        }
    }
    return bytes;
}

struct Fixture
{
    QTemporaryDir dir;
    QString markerFile;
    std::unique_ptr<MainWindow> window;

    bool open(const QByteArray &markers)
    {
        const QString recording = dir.filePath(QStringLiteral("tone.sgn"));
        markerFile = dir.filePath(QStringLiteral("tone.pos"));
        if (!writeFile(recording, toneRecording(blockSize)) || !writeFile(markerFile, markers))
            return false;
        window = std::make_unique<MainWindow>();
        const Ui_MainWindow &ui = window->form();
        ui.numBlockLineEdit->setText(QStringLiteral("0"));
        ui.sizeBlockLineEdit->setText(QString::number(blockSize));
        ui.actionPos->setChecked(true);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        window->openSignalFile(recording, 48000);
        return window->currentBlock().size() == blockSize;
    }

    DDetector *detector() const { return window->form().detectorWidget; }

    // The detector column a block-relative position is drawn at.
    int column(int position) const
    {
        const float spp = static_cast<float>(blockSize) / static_cast<float>(detector()->width());
        return static_cast<int>(static_cast<float>(position) / spp);
    }
};

} // namespace

class TestDetectorWindow : public QObject
{
    Q_OBJECT

private slots:
    void modeKeysWorkFromTheWindow();
    void rubberBandAndDeleteEditTheMarkerFile();
};

void TestDetectorWindow::modeKeysWorkFromTheWindow()
{
    Fixture f;
    QVERIFY(f.open("1000 blue\n"));
    QCOMPARE(f.detector()->currentMode(), DetectorMode::Phase);

    // The focus is in another view of the window, not in the detector.
    QWidget *sonogram = f.window->form().sonogramWidget;
    sonogram->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), sonogram);

    const struct { Qt::Key key; DetectorMode mode; } presses[] = {
        {Qt::Key_A, DetectorMode::Amplitude}, {Qt::Key_F, DetectorMode::Frequency}, {Qt::Key_P, DetectorMode::Phase},
    };
    for (const auto &press : presses) {
        QTest::keyClick(sonogram, press.key);
        QCOMPARE(f.detector()->currentMode(), press.mode);
    }
}

void TestDetectorWindow::rubberBandAndDeleteEditTheMarkerFile()
{
    Fixture f;
    QVERIFY(f.open("1000 blue First\n2000 red Second\n3000 blue Third\n"));
    DDetector *detector = f.detector();
    QVERIFY(detector->width() >= 100);

    const int x = f.column(2000);
    QTest::mousePress(detector, Qt::LeftButton, {}, QPoint(x - 2, 5));
    QTest::mouseRelease(detector, Qt::LeftButton, {}, QPoint(x + 2, 15));
    QTest::keyClick(detector, Qt::Key_Delete);

    QCOMPARE(readFile(f.markerFile), QByteArray("1000 blue First\n3000 blue Third\n"));
    QCOMPARE(f.window->currentFileMarkers().size(), 2);

    // The red line is gone from the picture, the blue ones are still there.
    const QImage shown = detector->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    auto columnHas = [&](int column, QRgb color) {
        for (int y = 0; y < shown.height(); ++y)
            if (shown.pixel(column, y) == color)
                return true;
        return false;
    };
    QVERIFY(!columnHas(x, 0xffff0000u));
    QVERIFY(columnHas(f.column(1000), 0xff0000ffu));
    QVERIFY(columnHas(f.column(3000), 0xff0000ffu));
}

TARVIX_WINDOW_TEST_MAIN(TestDetectorWindow)
#include "test_detector_window.moc"
