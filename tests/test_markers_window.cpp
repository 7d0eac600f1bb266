// The marker display of the main window: reading the marker file beside a recording, the menu
// of colour groups, and deleting markers through the detector's signal, checked byte for byte
// in the real marker file.
#include "doverview.h"
#include "mainwindow.h"
#include "testfiles.h"
#include "test_markers_probe.h"
#include "userprompts.h"
#include "windowtestmain.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using PositionList = QList<quint64>;
// Registering the alias lets the data table hold a position list in a column and lets QFETCH take
// it out again.
Q_DECLARE_METATYPE(PositionList)

namespace {

// Opaque ARGB values as QRgb holds them. The menu tests compare them both with an entry's data()
// and with pixels of its swatch. As numbers, Blue < Red < Yellow, which is the order the menu test
// expects.
const uint Blue = 0xFF0000FF;
const uint Red = 0xFFFF0000;
const uint Yellow = 0xFFFFFF00;

// A file that cannot be opened yields a text that equals no expected content, not even the empty
// QByteArray. So a check for an emptied marker file also fails when the file is gone.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// A silent 16-bit recording of `samples` samples with the given marker file beside it (none
// when `markers` is null), opened at 48000 Hz with the block [first, first + size).
struct Fixture
{
    // The recording and its marker file live here, so each test starts from a fresh folder and the
    // folder listing checks see only this test's files.
    QTemporaryDir dir;
    QString recording;
    QString markerFile;
    std::unique_ptr<MainWindow> window;

    // The switch state and block fields are set before openSignalFile, so the window reads the
    // markers and places the block as part of opening. A null `markers` (QByteArray()) writes no
    // marker file, while an empty but non-null array would write an empty one. Returns false if
    // the window did not take the block exactly as asked.
    bool open(const QByteArray &markers, qint64 first = 0, qint64 size = 4000, int samples = 10000,
              bool markersOn = true)
    {
        // The two-dot name checks that the marker file keeps the whole base "rec.2024" and swaps
        // only the last suffix for ".pos".
        recording = dir.filePath(QStringLiteral("rec.2024.sgn"));
        markerFile = dir.filePath(QStringLiteral("rec.2024.pos"));
        if (!writeFile(recording, QByteArray(samples * 4, '\0')))
            return false;
        if (!markers.isNull() && !writeFile(markerFile, markers))
            return false;
        window = std::make_unique<MainWindow>();
        const Ui_MainWindow &ui = window->form();
        ui.numBlockLineEdit->setText(QString::number(first));
        ui.sizeBlockLineEdit->setText(QString::number(size));
        ui.actionPos->setChecked(markersOn);
        window->openSignalFile(recording, 48000);
        return window->currentFirstSample() == first && window->currentBlock().size() == size;
    }

    // Reads the window's parsed list, not the file, so tests can compare what was parsed with what
    // is on disk.
    QVector<int> filePositions() const
    {
        QVector<int> positions;
        for (const MarkerRecord &record : window->currentFileMarkers())
            positions.append(record.position);
        return positions;
    }

    // Emits the detector's signal directly, with no mouse or keyboard. The receiver turns the
    // block-relative positions into absolute ones inside `positions`, which is why it is taken by
    // non-const reference.
    void deleteInDetector(QVector<quint64> &positions)
    {
        emit window->form().detectorWidget->markersToRemove(positions);
    }
};

} // namespace

class TestMarkersWindow : public QObject
{
    Q_OBJECT

private slots:
    void startsHidden();
    void menuListsGroupsInColourOrder();
    void hidingKeepsGroupsUntilNextRead();
    void recordingWithoutMarkerFile();
    void switchingOnReadsTheFileAgain();
    void detectorShowsTheMarkersOfTheBlock();
    void colourGroupsHideAndShow();
    void overviewTicksFollowTheShownMarkers();
    void hiddenMarkersLeaveTheDetector();
    void deleteThroughDetector_data();
    void deleteThroughDetector();
    void deleteWithoutMarkerFileCreatesNone();
    void failedReplaceKeepsFileAndSaysSo();
};

// With the switch off at start, the marker menu already exists, owned by the window, but it is
// empty and not attached to the switch.
void TestMarkersWindow::startsHidden()
{
    MainWindow window;
    const Ui_MainWindow &ui = window.form();
    QVERIFY(ui.actionPos->isCheckable());
    QVERIFY(!ui.actionPos->isChecked());
    QCOMPARE(ui.actionPos->menu(), nullptr);
    QVERIFY(window.currentMarkerMenu());
    QCOMPARE(window.currentMarkerMenu()->parent(), &window);
    QVERIFY(window.currentMarkerMenu()->actions().isEmpty());
}

void TestMarkersWindow::menuListsGroupsInColourOrder()
{
    Fixture f;
    // The line with a leading space and the 2147483648 line are expected to be left out of the
    // parsed list. An unknown colour name still makes a marker, in the yellow group. "#ff0000"
    // joins the same group as "red".
    QVERIFY(f.open("500 red Alpha\n"
                   "600 blue\n"
                   " 650 blue Hidden\n"
                   "700 #ff0000 Beta\n"
                   "2147483648 red Big\n"
                   "900 nosuchcolour X\n"));
    QCOMPARE(f.filePositions(), (QVector<int>{500, 600, 700, 900}));

    QMenu *menu = f.window->currentMarkerMenu();
    QCOMPARE(f.window->form().actionPos->menu(), menu);
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 3);
    const QVector<uint> colors{Blue, Red, Yellow};
    // A group whose lines carry no label shows "Marker". The red group shows "Beta", the label of
    // its later line, not "Alpha".
    const QStringList labels{QStringLiteral("Marker"), QStringLiteral("Beta"), QStringLiteral("X")};
    for (int k = 0; k < entries.size(); ++k) {
        QAction *entry = entries.at(k);
        QCOMPARE(entry->data().toUInt(), colors.at(k));
        QCOMPARE(entry->text(), labels.at(k));
        QVERIFY(entry->isCheckable());
        QVERIFY(entry->isChecked());
        QCOMPARE(entry->parent(), menu);
        const QImage swatch = entry->icon().pixmap(16, 16).toImage();
        QCOMPARE(swatch.size(), QSize(16, 16));
        // Opposite corners of the 16×16 icon must both have the group colour, so the swatch is
        // filled edge to edge.
        QCOMPARE(swatch.pixel(0, 0), colors.at(k));
        QCOMPARE(swatch.pixel(15, 15), colors.at(k));
    }
}

// Switching off only detaches the menu from the switch. Its entries and the parsed list stay until
// the file is read again.
void TestMarkersWindow::hidingKeepsGroupsUntilNextRead()
{
    Fixture f;
    QVERIFY(f.open("500 red A\n600 blue B\n"));
    const Ui_MainWindow &ui = f.window->form();
    ui.actionPos->trigger();
    QVERIFY(!ui.actionPos->isChecked());
    QCOMPARE(ui.actionPos->menu(), nullptr);
    QCOMPARE(f.window->currentMarkerMenu()->actions().size(), 2);
    QCOMPARE(f.filePositions(), (QVector<int>{500, 600}));
}

void TestMarkersWindow::recordingWithoutMarkerFile()
{
    Fixture f;
    QVERIFY(f.open("500 red A\n600 blue B\n"));
    // A second recording in the same folder, without a marker file: the old groups stay in the
    // menu, but there are no markers left to show.
    const QString other = f.dir.filePath(QStringLiteral("other.sgn"));
    QVERIFY(writeFile(other, QByteArray(40000, '\0')));
    f.window->openSignalFile(other, 48000);
    QVERIFY(f.window->currentFileMarkers().isEmpty());
    QCOMPARE(f.window->currentMarkerMenu()->actions().size(), 2);
    QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("other.pos"))));
}

void TestMarkersWindow::switchingOnReadsTheFileAgain()
{
    Fixture f;
    // With markers off at opening, neither the list nor the menu is filled, even though the file
    // exists.
    QVERIFY(f.open("500 red A\n", 0, 4000, 10000, false));
    QVERIFY(f.window->currentFileMarkers().isEmpty());
    QVERIFY(f.window->currentMarkerMenu()->actions().isEmpty());

    // The file is rewritten after opening, so the parsed positions 1, 2, 3 prove that switching on
    // reads the current content. Blue and red make two entries.
    QVERIFY(writeFile(f.markerFile, "1 blue\n2 blue\n3 red\n"));
    f.window->form().actionPos->trigger();
    QCOMPARE(f.filePositions(), (QVector<int>{1, 2, 3}));
    QCOMPARE(f.window->currentMarkerMenu()->actions().size(), 2);
}

void TestMarkersWindow::detectorShowsTheMarkersOfTheBlock()
{
    // The block is [1000, 5000): its first sample is in, the sample after its end is not.
    Fixture f;
    // The -1 line is parsed and kept, as the last check shows. Only 1000, 3000 and 4999 lie in
    // [1000, 5000) and reach the detector.
    QVERIFY(f.open("999 red\n1000 red\n3000 blue\n4999 red\n5000 red\n-1 red\n", 1000, 4000));
    QVERIFY(showForProbe(*f.window));
    QCOMPARE(takeDetectorMarkers(*f.window), (QVector<qint64>{1000, 3000, 4999}));
    QCOMPARE(readFile(f.markerFile), QByteArray("999 red\n5000 red\n-1 red\n"));
    QCOMPARE(f.filePositions(), (QVector<int>{999, 5000, -1}));
}

void TestMarkersWindow::colourGroupsHideAndShow()
{
    Fixture f;
    QVERIFY(f.open("1100 red R\n1200 blue B\n1300 red R\n"));
    QVERIFY(showForProbe(*f.window));
    const QList<QAction *> entries = f.window->currentMarkerMenu()->actions();
    QCOMPARE(entries.size(), 2);
    // Index 1 is red because entries sort by colour value and blue comes first.
    QAction *red = entries.at(1);
    QCOMPARE(red->data().toUInt(), Red);

    red->trigger();  // unchecks: the red group is hidden
    QVERIFY(!red->isChecked());
    // Hidden red markers are not handed to the detector, so the rubber band deletes only the blue
    // one and the red lines stay in the file.
    QCOMPARE(takeDetectorMarkers(*f.window), (QVector<qint64>{1200}));
    QCOMPARE(readFile(f.markerFile), QByteArray("1100 red R\n1300 red R\n"));

    red->trigger();  // checks again: the red group comes back
    QVERIFY(red->isChecked());
    // Once shown again, both red markers reach the detector and are deleted, leaving an empty but
    // existing file.
    QCOMPARE(takeDetectorMarkers(*f.window), (QVector<qint64>{1100, 1300}));
    QCOMPARE(readFile(f.markerFile), QByteArray());
}

// The overview strip shows the markers of the whole recording, not only the block's, in their
// colours, and follows the groups and the switch.
void TestMarkersWindow::overviewTicksFollowTheShownMarkers()
{
    Fixture f;
    QVERIFY(f.open("1100 red R\n1200 blue B\n9000 red R\n"));
    DOverview *strip = f.window->overviewStrip();
    const auto ticks = [strip] {
        QVector<QPair<qint64, QRgb>> shown;
        for (const StripTick &tick : strip->shownTicks())
            shown.append({tick.sample, tick.colour});
        return shown;
    };
    // The 9000 tick lies past the default block [0, 4000), showing the strip covers the whole
    // recording.
    QCOMPARE(ticks(), (QVector<QPair<qint64, QRgb>>{{1100, Red}, {1200, Blue}, {9000, Red}}));
    f.window->currentMarkerMenu()->actions().at(1)->trigger();  // the red group hidden
    QCOMPARE(ticks(), (QVector<QPair<qint64, QRgb>>{{1200, Blue}}));
    f.window->form().actionPos->trigger();  // all hidden
    QVERIFY(ticks().isEmpty());
}

void TestMarkersWindow::hiddenMarkersLeaveTheDetector()
{
    Fixture f;
    QVERIFY(f.open("100 red\n200 blue\n"));
    QVERIFY(showForProbe(*f.window));
    f.window->form().actionPos->trigger();  // off
    // Nothing was deleted while off, so switching on rereads both markers from the unchanged file.
    QVERIFY(takeDetectorMarkers(*f.window).isEmpty());
    f.window->form().actionPos->trigger();  // on again: read anew
    QCOMPARE(takeDetectorMarkers(*f.window), (QVector<qint64>{100, 200}));
}

void TestMarkersWindow::deleteThroughDetector_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<PositionList>("relative");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QVector<int>>("remaining");

    QTest::newRow("block-relative positions") << QByteArray("1500 red A\n2500 blue B\n3500 red C\n") << qint64(1000)
                                              << PositionList{1500} << QByteArray("1500 red A\n3500 red C\n")
                                              << QVector<int>{1500, 3500};
    // Every line starting with 2000 goes, including the last one without a line feed. Removing
    // that final line also drops the line feed before it, so " 2000 skipped" ends without one. The
    // line with a leading space is not a marker and stays.
    QTest::newRow("position on several lines")
        << QByteArray("2000 red A\n2001\n2000 blue B\n 2000 skipped\n2000") << qint64(0) << PositionList{2000}
        << QByteArray("2001\n 2000 skipped") << QVector<int>{2001};
    // Block starts at 1000, so relative 200 is absolute 1200. The file becomes empty but must
    // still exist, as the folder check in the test shows.
    QTest::newRow("only line") << QByteArray("1200 red Burst\n") << qint64(1000) << PositionList{200}
                               << QByteArray() << QVector<int>{};
    QTest::newRow("last line without line feed") << QByteArray("1100\n1200\n1300 red") << qint64(1000)
                                                 << PositionList{300} << QByteArray("1100\n1200")
                                                 << QVector<int>{1100, 1200};
    QTest::newRow("CR LF") << QByteArray("1100\r\n1200 blue\r\n1300\r\n") << qint64(1000) << PositionList{200}
                           << QByteArray("1100\r\n1300\r\n") << QVector<int>{1100, 1300};
    QTest::newRow("CR LF, last line") << QByteArray("1100\r\n1200") << qint64(1000) << PositionList{200}
                                      << QByteArray("1100") << QVector<int>{1100};
    QTest::newRow("extra fields, empty label, several positions")
        << QByteArray("1100 red Burst extra\n1200 red \n1300\n") << qint64(1000) << PositionList{100, 200}
        << QByteArray("1300\n") << QVector<int>{1300};
    // The big value is not in the parsed list (remaining is empty), yet its line survives in the
    // file. Only "10" is deleted, so the status says "1 marker".
    QTest::newRow("2147483648 stays") << QByteArray("2147483648\n10\n") << qint64(0) << PositionList{10}
                                      << QByteArray("2147483648\n") << QVector<int>{};
}

void TestMarkersWindow::deleteThroughDetector()
{
    QFETCH(QByteArray, before);
    QFETCH(qint64, first);
    QFETCH(PositionList, relative);
    QFETCH(QByteArray, after);
    QFETCH(QVector<int>, remaining);

    Fixture f;
    QVERIFY(f.open(before, first));
    QVector<quint64> positions(relative.cbegin(), relative.cend());
    // Counted before deletion so the expected number deleted is the drop in parsed markers, which
    // also covers positions that matched nothing.
    const int shownBefore = f.filePositions().size();
    f.deleteInDetector(positions);

    QCOMPARE(readFile(f.markerFile), after);
    QCOMPARE(f.filePositions(), remaining);
    // The status bar says how many went, and from where; nothing when none did.
    const int deleted = shownBefore - remaining.size();
    const QString said = f.window->feedbackText();
    if (deleted == 0)
        QCOMPARE(said, QString());
    else
        QCOMPARE(said, QStringLiteral("%1 deleted from %2")
                           .arg(deleted == 1 ? QStringLiteral("1 marker") : QStringLiteral("%1 markers").arg(deleted),
                                f.markerFile));
    // The receiver made the positions absolute in place.
    for (int k = 0; k < positions.size(); ++k)
        QCOMPARE(positions.at(k), relative.at(k) + quint64(first));
    // Only the recording and its marker file may remain, so the rewrite leaves no extra or hidden
    // files behind.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("rec.2024.pos"), QStringLiteral("rec.2024.sgn")}));
}

void TestMarkersWindow::deleteWithoutMarkerFileCreatesNone()
{
    Fixture f;
    // A null array writes no marker file, so the delete has nothing to rewrite.
    QVERIFY(f.open(QByteArray()));
    QVERIFY(!QFile::exists(f.markerFile));
    QVector<quint64> positions{100};
    f.deleteInDetector(positions);
    QVERIFY(!QFile::exists(f.markerFile));
}

void TestMarkersWindow::failedReplaceKeepsFileAndSaysSo()
{
    const QByteArray before = "100 red A\n200 blue B\n300 red C\n";
    Fixture f;
    QVERIFY(f.open(before));

    // A file size limit below the new content makes the write fail like a full disk.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Eight bytes is below the 20 bytes the file would hold after dropping "200 blue B", so the
    // write fails with EFBIG. SIGXFSZ is ignored first; its default action would end the process
    // instead of letting the write return an error.
    limited.rlim_cur = 8;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString message;
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    // QtMessageHandler is a plain function pointer, so the lambda cannot capture. It reaches the
    // local string through this static pointer instead.
    static QString *captured = nullptr;
    captured = &message;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { *captured += text; });
    QStringList boxes;
    UserPrompts::setMessageHandler([&](QWidget *, QMessageBox::Icon, const QString &, const QString &text) { boxes << text; });
    QVector<quint64> positions{200};
    f.deleteInDetector(positions);
    // Everything is restored before the first check, because a failing QCOMPARE returns from the
    // function and would otherwise leave the size limit and handlers in place for later tests.
    UserPrompts::resetHandlers();
    qInstallMessageHandler(previous);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(readFile(f.markerFile), before);
    QVERIFY2(message.startsWith(QStringLiteral("Error write file ") + f.markerFile), qPrintable(message));
    // The display shows what the file holds: the marker stays, and the user is told why.
    QCOMPARE(f.filePositions(), (QVector<int>{100, 200, 300}));
    QCOMPARE(boxes.size(), 1);
    // "File too large" is the system text for EFBIG, so the box must name both the file and the
    // cause of the failed write.
    QVERIFY2(boxes.at(0).contains(f.markerFile) && boxes.at(0).contains(QStringLiteral("File too large")),
             qPrintable(boxes.at(0)));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("rec.2024.pos"), QStringLiteral("rec.2024.sgn")}));
}

TARVIX_WINDOW_TEST_MAIN(TestMarkersWindow)
#include "test_markers_window.moc"
