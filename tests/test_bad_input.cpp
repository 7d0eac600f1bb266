// Outside files that are not what they claim: only regular files are read, nothing blocks on a
// FIFO or runs forever on a device, and failed writes name the system's reason; the window says
// why it read nothing.
#include "blockexport.h"
#include "ddetector.h"
#include "doverview.h"
#include "dphaseplan.h"
#include "dsono.h"
#include "dspectr.h"
#include "mainwindow.h"
#include "markerfile.h"
#include "messageboxlog.h"
#include "picturesize.h"
#include "preamblefile.h"
#include "regularfile.h"
#include "windowgeometry.h"
#include "windowtestmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a test path is made as, in a temporary folder.
enum class Kind { Regular, LinkToRegular, DanglingLink, Folder, Fifo, Missing, Device, LinkToDevice };

// Returns a path of the asked kind inside dir, or an empty string when making it fails, which
// every caller rejects with QVERIFY. Both link kinds point at a sibling named target, which only
// LinkToRegular creates; Missing creates nothing, and the device kinds use /dev/zero, an endless
// stream of zero bytes.
QString make(const QTemporaryDir &dir, Kind kind, const QString &name = QStringLiteral("thing"))
{
    const QString path = dir.filePath(name);
    const QString target = dir.filePath(QStringLiteral("target"));
    switch (kind) {
    case Kind::Regular:
    case Kind::LinkToRegular: {
        QFile file(kind == Kind::Regular ? path : target);
        // The explicit length of 15 keeps the NUL bytes that a C string would end at;
        // readersRefuseWhatIsNoRegularFile expects one marker and three preamble samples from
        // these bytes.
        if (!file.open(QIODevice::WriteOnly) || file.write("1000 red A\n\x01\x00\x02\x00", 15) != 15)
            return QString();
        file.close();
        // The link is made only after the target has its bytes, so following it reaches a complete
        // regular file.
        if (kind == Kind::LinkToRegular && !QFile::link(target, path))
            return QString();
        return path;
    }
    case Kind::DanglingLink:
        // target is never created here, so the link points at nothing, and isRegularFile gives the
        // same text for it as for a missing path.
        return QFile::link(target, path) ? path : QString();
    case Kind::Folder:
        return QDir().mkdir(path) ? path : QString();
    case Kind::Fifo:
        // mkfifo takes the path in the file system's encoding, and mode 0600 lets only the owner
        // read and write; with no writer ever opening the FIFO, a reader's open would wait for
        // ever.
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    case Kind::Missing:
        return path;
    case Kind::Device:
        return QStringLiteral("/dev/zero");
    case Kind::LinkToDevice:
        return QFile::link(QStringLiteral("/dev/zero"), path) ? path : QString();
    }
    return QString();
}

// The pictures a plot widget holds; they are protected, reached through a member pointer taken in
// a class derived from the base.
struct PlotPictures : DPlot
{
    // &PlotPictures::backgroundImage may be taken here because it names the protected member
    // through the derived class, yet its type is a pointer to a member of DPlot, so it applies to
    // any DPlot; no PlotPictures object is ever made.
    static QSize background(const DPlot &plot) { return (plot.*(&PlotPictures::backgroundImage)).size(); }
    static QSize plot(const DPlot &plot) { return (plot.*(&PlotPictures::plotImage)).size(); }
};

// Each view with a block to show, as the window gives it one.
struct Views
{
    // block and frameData are declared before the views, so they are built before the constructor
    // hands out their addresses and destroyed only after every view.
    SampleBlock block{SampleBlock(20000, Complex32f{0.5f, -0.25f})};
    QVector<float> frameData;
    DSono sono;
    DSpectr spectr;
    DDetector detector;
    DPhasePlan plane;
    DOverview overview;

    Views()
    {
        sono.setBlock(&block, &frameData, 48000);
        spectr.setBlock(&block, &frameData, 48000);
        detector.setBlock(&block, 48000);
        plane.setBlock(&block);
        overview.setBins(QVector<OverviewBin>(300), 100000);
    }
    // Maps the five names used by viewsAtAbsurdSizes_data to the views; any other name gives
    // nullptr from QMap::value, which the test rejects.
    DPlot *byName(const QString &name)
    {
        const QMap<QString, DPlot *> views{{QStringLiteral("sonogram"), &sono},
                                          {QStringLiteral("spectrum"), &spectr},
                                          {QStringLiteral("detector"), &detector},
                                          {QStringLiteral("phase plane"), &plane},
                                          {QStringLiteral("overview"), &overview}};
        return views.value(name);
    }
};

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void regularFiles_data();
    void regularFiles();
    void readersRefuseWhatIsNoRegularFile_data();
    void readersRefuseWhatIsNoRegularFile();
    void markerFileInTheWindow_data();
    void markerFileInTheWindow();
    void systemReasons_data();
    void systemReasons();
    void shortWriteNamesTheSystemReason();
    void oversizedPreambleIsRefusedBeforeReading();
    void storedGeometry_data();
    void storedGeometry();
    void cappedPictureSizes_data();
    void cappedPictureSizes();
    void viewsAtAbsurdSizes_data();
    void viewsAtAbsurdSizes();
};

// reason is the text isRegularFile must give for a refused path; the link rows show that links are
// followed, so a link to a device is refused as a device and a dangling link as missing.
void TestBadInput::regularFiles_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("regular");
    QTest::addColumn<QString>("reason");

    QTest::newRow("regular file") << Kind::Regular << true << QString();
    QTest::newRow("link to a regular file") << Kind::LinkToRegular << true << QString();
    QTest::newRow("dangling link") << Kind::DanglingLink << false << QStringLiteral("No such file or directory");
    QTest::newRow("folder") << Kind::Folder << false << QStringLiteral("is a folder");
    QTest::newRow("FIFO") << Kind::Fifo << false << QStringLiteral("is a FIFO (named pipe), not a regular file");
    QTest::newRow("missing") << Kind::Missing << false << QStringLiteral("No such file or directory");
    QTest::newRow("device") << Kind::Device << false << QStringLiteral("is a device, not a regular file");
    QTest::newRow("link to a device") << Kind::LinkToDevice << false << QStringLiteral("is a device, not a regular file");
}

void TestBadInput::regularFiles()
{
    QFETCH(Kind, kind);
    QFETCH(bool, regular);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = make(dir, kind);
    QVERIFY(!path.isEmpty());
    // Set beforehand so that a regular path can be shown to leave the out-parameter untouched.
    QString said = QStringLiteral("untouched");
    QCOMPARE(isRegularFile(path, &said), regular);
    QCOMPARE(said, regular ? QStringLiteral("untouched") : reason);
    QCOMPARE(isRegularFile(path), regular);
    // Only FIFOs and devices, reached directly or through a link, count as special; a folder, a
    // dangling link or a missing path is neither regular nor special.
    QCOMPARE(isSpecialFile(path), kind == Kind::Fifo || kind == Kind::Device || kind == Kind::LinkToDevice);
}

void TestBadInput::readersRefuseWhatIsNoRegularFile_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("read");

    QTest::newRow("regular file") << Kind::Regular << true;
    QTest::newRow("link to a regular file") << Kind::LinkToRegular << true;
    QTest::newRow("FIFO without a writer") << Kind::Fifo << false;
    QTest::newRow("endless device") << Kind::Device << false;
    QTest::newRow("folder") << Kind::Folder << false;
    QTest::newRow("missing") << Kind::Missing << false;
}

void TestBadInput::readersRefuseWhatIsNoRegularFile()
{
    QFETCH(Kind, kind);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = make(dir, kind);
    QVERIFY(!path.isEmpty());

    // A FIFO would block these calls for ever and /dev/zero would fill the memory: returning at
    // all is most of the test.
    MarkerFileContent markers;
    // One placeholder record: a read that appended to the content instead of replacing it would
    // leave two, and a refusal that cleared it would leave none.
    markers.markers.append(MarkerRecord());
    QString reason;
    QCOMPARE(readMarkerFile(path, markers, &reason), read);
    QCOMPARE(markers.markers.size(), 1);  // the one line of the file, or the untouched content
    QCOMPARE(reason.isEmpty(), read);

    // Five samples against the three that a read yields, so a refusal that left the block
    // untouched is told apart by its size.
    SampleBlock preamble{{9.0f, 9.0f}, {9.0f, 9.0f}, {9.0f, 9.0f}, {9.0f, 9.0f}, {9.0f, 9.0f}};
    reason.clear();
    QCOMPARE(readPreambleFile(path, preamble, &reason), read);
    QCOMPARE(preamble.size(), read ? 3 : 5);
    QCOMPARE(reason.isEmpty(), read);
}

void TestBadInput::markerFileInTheWindow_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("reason");  // in the message box; none when empty

    QTest::newRow("regular file") << Kind::Regular << true << QString();
    QTest::newRow("link to a regular file") << Kind::LinkToRegular << true << QString();
    QTest::newRow("missing: no markers, nothing to say") << Kind::Missing << false << QString();
    QTest::newRow("FIFO without a writer")
        << Kind::Fifo << false << QStringLiteral("is a FIFO (named pipe), not a regular file");
    QTest::newRow("link to an endless device")
        << Kind::LinkToDevice << false << QStringLiteral("is a device, not a regular file");
    QTest::newRow("folder") << Kind::Folder << false << QStringLiteral("is a folder");
}

void TestBadInput::markerFileInTheWindow()
{
    QFETCH(Kind, kind);
    QFETCH(bool, read);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("rec.sgn"));
    {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(4000 * 4, '\0')) == 4000 * 4);
    }
    // The markers get the recording's base name with the .pos suffix, beside it; the test expects
    // the window to read them from there.
    const QString markers = make(dir, kind, QStringLiteral("rec.pos"));
    QVERIFY(!markers.isEmpty());

    MainWindow window;
    const Ui_MainWindow &ui = window.form();
    // The block size is set before the recording is opened, so openSignalFile reads 4000 samples,
    // as the next check confirms.
    ui.sizeBlockLineEdit->setText(QStringLiteral("4000"));
    window.openSignalFile(recording, 48000);
    QCOMPARE(window.currentBlock().size(), 4000);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Made after the window is shown and just before the key press, so it records only the boxes
    // that loading the markers brings up; its destructor restores the handlers when the test ends.
    MessageBoxLog boxes;
    // QTest::ignoreMessage silences the debug line that names the file and fails the test if that
    // line never comes.
    if (!reason.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Error open file ") + markers));
    // M: a FIFO would block here for ever, a device fill the memory.
    QTest::keyClick(&window, Qt::Key_M);
    QVERIFY(ui.actionPos->isChecked());

    QCOMPARE(window.currentFileMarkers().size(), read ? 1 : 0);
    QCOMPARE(ui.sonogramWidget->shownMarkers().size(), read ? 1 : 0);
    QCOMPARE(boxes.shown->size(), reason.isEmpty() ? 0 : 1);
    if (!reason.isEmpty()) {
        const ShownBox &box = boxes.shown->first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(markers)) && box.text.contains(reason), qPrintable(box.text));
    }
}

// The rows show the order of choice: the device's own text wins unless it is empty or "Unknown
// error", then the C library's text for the error number is used, and with error number 0 "Unknown
// error" stays.
void TestBadInput::systemReasons_data()
{
    QTest::addColumn<QString>("deviceText");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("reason");

    QTest::newRow("full disk, no text of its own")
        << QStringLiteral("Unknown error") << ENOSPC << QStringLiteral("No space left on device");
    QTest::newRow("size limit, empty text") << QString() << EFBIG << QStringLiteral("File too large");
    QTest::newRow("the device's own words win")
        << QStringLiteral("Permission denied") << ENOSPC << QStringLiteral("Permission denied");
    QTest::newRow("nothing known") << QStringLiteral("Unknown error") << 0 << QStringLiteral("Unknown error");
}

void TestBadInput::systemReasons()
{
    QFETCH(QString, deviceText);
    QFETCH(int, errorNumber);
    QFETCH(QString, reason);
    QCOMPARE(fileFailureReason(deviceText, errorNumber), reason);
    QCOMPARE(systemErrorText(ENOSPC), QStringLiteral("No space left on device"));
}

void TestBadInput::shortWriteNamesTheSystemReason()
{
    // A file size limit that ends the first write part-way: the write comes back short with no
    // error set on the file object, as on a disk that fills up mid-write.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.sgn"));
    const SampleBlock block(100000);
    // The limit and the SIGXFSZ handler are saved so that both can be put back; without SIG_IGN,
    // writing past the limit would kill the test process instead of failing the write with EFBIG.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // 1001 bytes lets the first write start and then stop part-way, far short of the whole block.
    limited.rlim_cur = 1001;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const BlockSaveResult result = saveBlockAs16Bit(target, block.constData(), block.size());
    // Both are restored before any QCOMPARE can return early, so a failing check never leaves the
    // limit in force on later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(result.status, BlockSaveResult::WriteFailed);
    QCOMPARE(result.reason, QStringLiteral("File too large"));
    QVERIFY(!QFile::exists(target));
}

void TestBadInput::oversizedPreambleIsRefusedBeforeReading()
{
    // Sparse: the size is there, the bytes never are; reading them would take gigabytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.pre"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One sample more than the cap, at 4 bytes a sample, so only the size can be the reason
        // for refusing it.
        QVERIFY(file.resize((maxPreambleSamples() + 1) * 4));
    }
    SampleBlock preamble;
    QString reason;
    QVERIFY(!readPreambleFile(path, preamble, &reason));
    QVERIFY(preamble.isEmpty());
    QVERIFY2(reason.contains(QString::number(maxPreambleSamples())), qPrintable(reason));
}

// Against one 1280×1024 screen: a rectangle off it, or showing only 30 pixels of its width, is
// dropped; one showing 180 is kept; one whose top lies above the screen is moved down to 0; one
// covering the screen and more becomes the screen.
void TestBadInput::storedGeometry_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("restored");  // invalid: not restored
    const QRect none;

    QTest::newRow("on the screen") << QRect(30, 40, 900, 600) << QRect(30, 40, 900, 600);
    QTest::newRow("full screen") << QRect(0, 0, 1280, 1024) << QRect(0, 0, 1280, 1024);
    QTest::newRow("from a wider monitor") << QRect(3000, 100, 800, 600) << none;
    QTest::newRow("from a second monitor on the left") << QRect(-1500, 0, 800, 600) << none;
    QTest::newRow("absurd") << QRect(-100000, -100000, 999999, 999999) << QRect(0, 0, 1280, 1024);
    QTest::newRow("title bar above the screen") << QRect(100, -300, 800, 600) << QRect(100, 0, 800, 600);
    QTest::newRow("a sliver on the right") << QRect(1250, 100, 800, 600) << none;
    QTest::newRow("mostly off on the right") << QRect(1100, 100, 800, 600) << QRect(1100, 100, 800, 600);
    QTest::newRow("empty") << QRect() << none;
}

void TestBadInput::storedGeometry()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, restored);
    // The second argument lists the available screens; an invalid expected rectangle means
    // restorableGeometry must return no value.
    const std::optional<QRect> result = restorableGeometry(stored, {QRect(0, 0, 1280, 1024)});
    QCOMPARE(bool(result), restored.isValid());
    if (result)
        QCOMPARE(*result, restored);
}

// The rows keep each side within 0..16384, then cut the height to fit 16384 × 1024 = 16777216
// pixels: 16777216 / 7680 = 2184.5 gives 7680 × 2184, and 16777216 / 5000 = 3355.4 gives 5000 ×
// 3355.
void TestBadInput::cappedPictureSizes_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("capped");

    QTest::newRow("usual") << QSize(1000, 700) << QSize(1000, 700);
    QTest::newRow("a 5K screen") << QSize(5120, 2880) << QSize(5120, 2880);
    QTest::newRow("an 8K screen: cut") << QSize(7680, 4320) << QSize(7680, 2184);
    QTest::newRow("at the cap") << QSize(16384, 1024) << QSize(16384, 1024);
    QTest::newRow("absurd") << QSize(999999, 999999) << QSize(16384, 1024);
    QTest::newRow("the largest widget") << QSize(16777215, 16777215) << QSize(16384, 1024);
    QTest::newRow("tall and narrow") << QSize(300, 100000) << QSize(300, 16384);
    QTest::newRow("wide and short") << QSize(100000, 300) << QSize(16384, 300);
    QTest::newRow("a side at the cap, area over it") << QSize(5000, 16384) << QSize(5000, 3355);
    QTest::newRow("negative") << QSize(-5, 40) << QSize(0, 40);
    QTest::newRow("empty") << QSize(0, 0) << QSize(0, 0);
}

void TestBadInput::cappedPictureSizes()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, capped);
    QCOMPARE(cappedPictureSize(asked), capped);
    // The expected size itself must lie within kMaxPicturePixels, so a row with a wrong
    // expectation cannot pass.
    QVERIFY(qint64(capped.width()) * capped.height() <= kMaxPicturePixels);
}

void TestBadInput::viewsAtAbsurdSizes_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QSize>("size");

    // One row per view, each name a key of Views::byName, all at 999999 square.
    for (const char *view : {"sonogram", "spectrum", "detector", "phase plane", "overview"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, absurd").arg(QLatin1String(view))))
            << QString::fromLatin1(view) << QSize(999999, 999999);
    }
}

void TestBadInput::viewsAtAbsurdSizes()
{
    // Once these were pictures of up to 2 GB each (and the sanitizer build aborted); now the
    // widget takes the size and its pictures stay within the cap.
    QFETCH(QString, view);
    QFETCH(QSize, size);
    Views views;
    DPlot *plot = views.byName(view);
    QVERIFY(plot);
    // The widget keeps the full size it is asked for; only its pictures are capped.
    plot->resize(size);
    QCOMPARE(plot->size(), size);
    // Rendering sends the resize event a hidden widget still owes, then paints the top left
    // corner, which must still show the view.
    QImage corner(64, 64, QImage::Format_RGB32);
    // Magenta marks a pixel the render left unpainted, so the check at 10,10 fails if the view
    // drew nothing there.
    corner.fill(Qt::magenta);
    plot->render(&corner, QPoint(), QRegion(0, 0, 64, 64));
    QVERIFY(corner.pixel(10, 10) != qRgb(255, 0, 255));
    // The pictures are read after the render, once the owed resize has reached the widget, and
    // must not be empty, so the cap is not met by dropping a picture.
    for (const QSize &picture : {PlotPictures::background(*plot), PlotPictures::plot(*plot)}) {
        QVERIFY2(picture.width() <= kMaxPictureSide && picture.height() <= kMaxPictureSide
                     && qint64(picture.width()) * picture.height() <= kMaxPicturePixels,
                 qPrintable(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height())));
        QVERIFY(!picture.isEmpty());
    }
}

TARVIX_WINDOW_TEST_MAIN(TestBadInput)
#include "test_bad_input.moc"
