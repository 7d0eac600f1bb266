// The search through the whole recording in the window: started from the File menu, run in the
// background with progress and cancel, its markers following the block, saved to the marker
// file byte for byte, stepped through with "." and ","; the preamble settings; and the marker
// lines and block starts those rest on.
#include "demolayout.h"
#include "busyindicator.h"
#include "mainwindow.h"
#include "markerappend.h"
#include "markerstep.h"
#include "preamblesettingsdialog.h"
#include "testfiles.h"
#include "userprompts.h"
#include "windowtestmain.h"
#include "messageboxlog.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDoubleSpinBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Finds a File menu action by objectName and gives nullptr when no action has that name; callers
// trigger the result directly.
QAction *fileAction(const MainWindow &window, const char *name)
{
    for (QAction *action : window.form().menuFile->actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

// The burst starts of the demo recording, in the order the whole-recording search is expected to
// report them.
QVector<qint64> demoBursts()
{
    return QVector<qint64>(std::begin(DemoLayout::BurstStarts), std::end(DemoLayout::BurstStarts));
}

// The detector shows marker positions relative to the block; adding the block's first sample gives
// recording positions that compare with demoBursts.
QVector<qint64> shownAbsolute(const MainWindow &window)
{
    QVector<qint64> positions;
    for (const MarkerRecord &record : window.form().detectorWidget->shownMarkers())
        positions.append(record.position + window.currentFirstSample());
    return positions;
}

}  // namespace

class TestPreambleRecording : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Resetting the prompt handlers stops the exec handler installed in settingsDialogIsKept from
    // answering dialogs in later tests.
    void cleanup() { UserPrompts::resetHandlers(); }
    void menuEntriesAndKeys();
    void findsEveryBurstAndTheMarkersFollowTheBlock();
    void cancelledSearchChangesNothing();
    void closingTheFileForgetsTheResults();
    void savedMarkersAreAppended();
    void savedMarkersOfSigmfAreAnnotations();
    void stepsThroughMarkersToBothEnds();
    void settingsDialogIsKept();
    void markerLines_data();
    void markerLines();
    void markerStarts();

private:
    // A window on a copy of the demo set with the block [0, 200000) and its preamble chosen.
    std::unique_ptr<MainWindow> openDemo();
    // Starts the search from the File menu and waits up to 30 seconds for it to finish, giving
    // false on timeout; the message the search shows at its end goes into a MessageBoxLog.
    bool runSearch(MainWindow &window);
    // One temporary folder for the whole test object; init copies the demo files back into it
    // before each test, so one test's changes never reach the next.
    QTemporaryDir dir;
};

void TestPreambleRecording::init()
{
    // Removing the settings file makes every window start from defaults, such as a threshold of
    // 0.6 and rulers on.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Tarvix.ini"));
    for (const char *name : {"demo.sgn", "demo.pos", "preamble.pre"}) {
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(dir.filePath(QLatin1String(name)));
        QVERIFY(QFile::copy(QStringLiteral(TARVIX_DEMO_DIR "/") + QLatin1String(name), dir.filePath(QLatin1String(name))));
    }
}

std::unique_ptr<MainWindow> TestPreambleRecording::openDemo()
{
    auto window = std::make_unique<MainWindow>();
    // The block fields are filled before the file opens, so the first block is [0, 200000).
    window->form().numBlockLineEdit->setText(QStringLiteral("0"));
    window->form().sizeBlockLineEdit->setText(QStringLiteral("200000"));
    window->openSignalFile(dir.filePath(QStringLiteral("demo.sgn")), DemoLayout::SampleRate);
    // The preamble is chosen only after the file is open, on that file's session.
    window->currentSession().setPreambleFile(dir.filePath(QStringLiteral("preamble.pre")));
    return window;
}

bool TestPreambleRecording::runSearch(MainWindow &window)
{
    MessageBoxLog answered;  // the count the search reports
    QSignalSpy finished(&window.currentSession(), &Session::recordingSearchFinished);
    fileAction(window, "actionFindInRecording")->trigger();
    return finished.wait(30000);
}

void TestPreambleRecording::menuEntriesAndKeys()
{
    MainWindow window;
    QStringList names;
    for (QAction *action : window.form().menuFile->actions())
        names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    // "|" stands for a separator, so this also checks where the menu is divided.
    QCOMPARE(names, (QStringList{"actionOpen", "actionPrevFile", "actionNextFile", "actionPreamble",
                                 "actionPreambleSettings", "actionFindInRecording", "actionSaveFoundMarkers",
                                 "actionNextMarker", "actionPreviousMarker", "|", "actionSave", "actionSaveSigmf", "|", "actionClose"}));
    QCOMPARE(fileAction(window, "actionPreambleSettings")->text(), QStringLiteral("Preamble Settings..."));
    QCOMPARE(fileAction(window, "actionFindInRecording")->text(), QStringLiteral("Find in Recording"));
    QCOMPARE(fileAction(window, "actionFindInRecording")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Space));
    QCOMPARE(fileAction(window, "actionSaveFoundMarkers")->text(), QStringLiteral("Save Found Markers"));
    QCOMPARE(fileAction(window, "actionNextMarker")->shortcut(), QKeySequence(Qt::Key_Period));
    QCOMPARE(fileAction(window, "actionPreviousMarker")->shortcut(), QKeySequence(Qt::Key_Comma));
    // Nothing open: nothing happens, without a message.
    MessageBoxLog log;
    // With no file open, these three actions must do nothing and show no message.
    for (const char *name : {"actionFindInRecording", "actionNextMarker", "actionPreviousMarker"})
        fileAction(window, name)->trigger();
    QVERIFY(log.shown->isEmpty());
}

void TestPreambleRecording::findsEveryBurstAndTheMarkersFollowTheBlock()
{
    auto window = openDemo();
    MessageBoxLog log;
    QSignalSpy progress(&window->currentSession(), &Session::recordingSearchProgress);
    QSignalSpy finished(&window->currentSession(), &Session::recordingSearchFinished);
    fileAction(*window, "actionFindInRecording")->trigger();
    // The search runs beside the event loop; its one progress display is the status bar's
    // indicator (it shows once the search has run 200 ms), no dialog.
    QVERIFY(window->currentSession().recordingSearchRunning());
    QVERIFY(!window->findChild<QProgressDialog *>());
    QVERIFY(window->searchBusyIndicator()->hasJob());
    QCOMPARE(window->searchBusyIndicator()->text(), QStringLiteral("Find in Recording"));
    QVERIFY(finished.wait(30000));
    QVERIFY(!window->searchBusyIndicator()->hasJob());
    QVERIFY(!window->searchBusyIndicator()->isVisible());
    QVERIFY(!progress.isEmpty());
    // The last progress report has its two values equal, meaning the whole recording was covered.
    QCOMPARE(progress.last().at(0).toLongLong(), progress.last().at(1).toLongLong());
    QCOMPARE(finished.first().at(0).toInt(), int(RecordingSearchResult::Finished));
    QVERIFY(!window->findChild<QProgressDialog *>());

    QCOMPARE(log.shown->size(), 1);
    QCOMPARE(log.shown->at(0).title, QStringLiteral("Test"));
    QCOMPARE(log.shown->at(0).text, QStringLiteral("Found 5 preamble"));
    QCOMPARE(window->currentSession().recordingResults(), demoBursts());
    // The first block [0, 200000) holds only the first two bursts.
    QCOMPARE(shownAbsolute(*window), (QVector<qint64>{demoBursts()[0], demoBursts()[1]}));
    // Found markers are drawn in opaque yellow.
    QCOMPARE(window->form().detectorWidget->shownMarkers().first().color, QRgb(0xFFFFFF00));

    // The next block shows the bursts that lie in it, and a block search leaves them alone.
    window->form().nextBlockToolButton->click();
    QCOMPARE(window->currentFirstSample(), qint64(200000));
    QCOMPARE(shownAbsolute(*window), (QVector<qint64>{demoBursts()[2], demoBursts()[3]}));
    // The file markers and the found ones show together.
    window->form().actionPos->trigger();
    QVERIFY(shownAbsolute(*window).contains(demoBursts()[2]));
    QVERIFY(shownAbsolute(*window).size() > 2);
}

void TestPreambleRecording::cancelledSearchChangesNothing()
{
    auto window = openDemo();
    // A first full search gives results that the cancelled runs below must leave in place.
    QVERIFY(runSearch(*window));
    MessageBoxLog log;
    QSignalSpy finished(&window->currentSession(), &Session::recordingSearchFinished);
    // The status bar's Cancel stops it, the first time and the next.
    fileAction(*window, "actionFindInRecording")->trigger();
    // The busy indicator's tool button is its Cancel.
    window->searchBusyIndicator()->findChild<QToolButton *>()->click();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().at(0).toInt(), int(RecordingSearchResult::Cancelled));
    QVERIFY(log.shown->isEmpty());
    // Clearing the spy makes first() refer to the second search.
    finished.clear();
    fileAction(*window, "actionFindInRecording")->trigger();
    window->searchBusyIndicator()->findChild<QToolButton *>()->click();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().at(0).toInt(), int(RecordingSearchResult::Cancelled));
    QVERIFY(log.shown->isEmpty());
    QVERIFY(!window->findChild<QProgressDialog *>());
    // The results of the search before stay.
    QCOMPARE(window->currentSession().recordingResults(), demoBursts());
}

void TestPreambleRecording::closingTheFileForgetsTheResults()
{
    auto window = openDemo();
    QVERIFY(runSearch(*window));
    // Opening another file while a search runs ends that search without a word.
    MessageBoxLog log;
    fileAction(*window, "actionFindInRecording")->trigger();
    // Opening another file while the search runs.
    window->openSignalFile(QStringLiteral(TARVIX_DEMO_DIR "/demo2.sgn"), DemoLayout::SampleRate);
    QVERIFY(!window->currentSession().recordingSearchRunning());
    QVERIFY(window->currentSession().recordingResults().isEmpty());
    QVERIFY(window->form().detectorWidget->shownMarkers().isEmpty());
    // The short wait lets any late events from the stopped search arrive before checking that no
    // message appeared.
    QTest::qWait(50);
    QVERIFY(log.shown->isEmpty());
}

void TestPreambleRecording::savedMarkersAreAppended()
{
    auto window = openDemo();
    const QString markerFile = dir.filePath(QStringLiteral("demo.pos"));
    QFile file(markerFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        MessageBoxLog log;
        fileAction(*window, "actionSaveFoundMarkers")->trigger();
        QCOMPARE(log.shown->size(), 1);  // nothing found yet: said, and the file is untouched
    }
    QVERIFY(runSearch(*window));
    MessageBoxLog log;
    fileAction(*window, "actionSaveFoundMarkers")->trigger();
    QVERIFY(log.shown->isEmpty());
    QCOMPARE(window->feedbackText(), QStringLiteral("5 markers saved to %1").arg(markerFile));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray expected = before;
    // The saved lines go after the existing content; a line feed is added first if the old last
    // line has none.
    if (!expected.isEmpty() && !expected.endsWith('\n'))
        expected += '\n';
    for (qint64 burst : demoBursts())
        expected += QByteArray::number(burst) + " #ffff00 Preamble\n";
    QCOMPARE(file.readAll(), expected);
}

// A SigMF recording keeps the found markers as annotations of its metadata, which stays JSON
// holding everything it held, and the recording opens again with them as markers.
void TestPreambleRecording::savedMarkersOfSigmfAreAnnotations()
{
    const QString data = dir.filePath(QStringLiteral("demo.sigmf-data"));
    const QString meta = dir.filePath(QStringLiteral("demo.sigmf-meta"));
    QFile::remove(data);
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("demo.sgn")), data));
    // The metadata holds an extra key, x:kept, and one annotation, Mine, so the test can check
    // that saving keeps both.
    QVERIFY(writeFile(meta, QByteArray("{\"global\":{\"core:datatype\":\"ci16_le\",\"core:sample_rate\":")
                                + QByteArray::number(DemoLayout::SampleRate)
                                + QByteArray(",\"core:version\":\"1.0.0\",\"x:kept\":7},\"captures\":[],"
                                             "\"annotations\":[{\"core:sample_start\":1,\"core:label\":\"Mine\"}]}")));
    auto window = std::make_unique<MainWindow>();
    window->form().numBlockLineEdit->setText(QStringLiteral("0"));
    window->form().sizeBlockLineEdit->setText(QStringLiteral("200000"));
    window->openSignalFile(data, 0);
    // Opening the data file finds its metadata file beside it.
    QCOMPARE(window->currentSession().recording().metadataPath, meta);
    window->currentSession().setPreambleFile(dir.filePath(QStringLiteral("preamble.pre")));
    QVERIFY(runSearch(*window));
    MessageBoxLog log;
    fileAction(*window, "actionSaveFoundMarkers")->trigger();
    QVERIFY(log.shown->isEmpty());

    QFile file(meta);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(root.value(QStringLiteral("global")).toObject().value(QStringLiteral("x:kept")).toInt(), 7);
    QVector<qint64> preambles;
    for (const QJsonValue &value : root.value(QStringLiteral("annotations")).toArray()) {
        const QJsonObject annotation = value.toObject();
        if (annotation.value(QStringLiteral("core:label")).toString() == QStringLiteral("Preamble"))
            preambles.append(qint64(annotation.value(QStringLiteral("core:sample_start")).toDouble()));
    }
    QCOMPARE(preambles, demoBursts());
    window->form().actionPos->trigger();
    // The five found preambles plus the Mine annotation.
    QCOMPARE(window->currentFileMarkers().size(), demoBursts().size() + 1);
}

void TestPreambleRecording::stepsThroughMarkersToBothEnds()
{
    auto window = openDemo();
    QVERIFY(runSearch(*window));
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The keys reach the window from a view; a text field keeps "." and "," for typing.
    QWidget *view = window->form().sonogramWidget;
    // The keys go to the plot so that no text field takes "." or ",".
    view->setFocus();
    // Each step puts the marker one tenth into the 200000-sample block.
    // The status bar counts the markers, and says so where a step goes no further.
    const QVector<qint64> forward{20000, 100000, 210000, 290000, 400000, 400000};
    const QStringList forwardSaid{"marker 1 of 5", "marker 2 of 5", "marker 3 of 5", "marker 4 of 5",
                                  "marker 5 of 5", "last marker"};
    for (int k = 0; k < forward.size(); ++k) {
        QTest::keyClick(view, Qt::Key_Period);
        QCOMPARE(window->currentFirstSample(), forward[k]);
        QCOMPARE(window->form().numBlockLineEdit->text(), QString::number(forward[k]));
        QCOMPARE(window->feedbackText(), forwardSaid[k]);
    }
    const QVector<qint64> back{290000, 210000, 100000, 20000, 20000};
    const QStringList backSaid{"marker 4 of 5", "marker 3 of 5", "marker 2 of 5", "marker 1 of 5", "first marker"};
    for (int k = 0; k < back.size(); ++k) {
        QTest::keyClick(view, Qt::Key_Comma);
        QCOMPARE(window->currentFirstSample(), back[k]);
        QCOMPARE(window->feedbackText(), backSaid[k]);
    }
}

void TestPreambleRecording::settingsDialogIsKept()
{
    {
        MainWindow window;
        // The defaults at a fresh start.
        QCOMPARE(window.currentSession().preambleSettings().threshold, 0.6f);
        QVERIFY(!window.currentSession().preambleSettings().frequencyTolerance);
        // The handler stands in for the dialog's exec: it sets the threshold and tolerance and
        // accepts.
        UserPrompts::setExecHandler([](QDialog *dialog) {
            auto *settings = qobject_cast<PreambleSettingsDialog *>(dialog);
            settings->thresholdBox->setValue(0.75);
            settings->toleranceBox->setChecked(true);
            return int(QDialog::Accepted);
        });
        fileAction(window, "actionPreambleSettings")->trigger();
        QCOMPARE(window.currentSession().preambleSettings().threshold, 0.75f);
        QVERIFY(window.currentSession().preambleSettings().frequencyTolerance);
        // Cancelled: nothing changes.
        UserPrompts::setExecHandler([](QDialog *dialog) {
            qobject_cast<PreambleSettingsDialog *>(dialog)->thresholdBox->setValue(0.3);
            return int(QDialog::Rejected);
        });
        fileAction(window, "actionPreambleSettings")->trigger();
        QCOMPARE(window.currentSession().preambleSettings().threshold, 0.75f);
        // Closing the window stores the settings that the second window reads.
        window.close();
    }
    MainWindow again;
    QCOMPARE(again.currentSession().preambleSettings().threshold, 0.75f);
    QVERIFY(again.currentSession().preambleSettings().frequencyTolerance);
}

void TestPreambleRecording::markerLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // 1 << 40 is left out, while 5 and -7 each become a line.
    QTest::newRow("no file content") << QByteArray() << QByteArray("5 #ffff00 Preamble\n-7 #ffff00 Preamble\n");
    QTest::newRow("lines") << QByteArray("1 red A\n  junk\n")
                           << QByteArray("1 red A\n  junk\n5 #ffff00 Preamble\n-7 #ffff00 Preamble\n");
    QTest::newRow("no last line feed") << QByteArray("1 red A")
                                       << QByteArray("1 red A\n5 #ffff00 Preamble\n-7 #ffff00 Preamble\n");
    // When the existing content ends its lines with CR LF, the new lines do too, and the
    // unfinished last line gets one.
    QTest::newRow("CR LF") << QByteArray("1 red A\r\n2")
                           << QByteArray("1 red A\r\n2\r\n5 #ffff00 Preamble\r\n-7 #ffff00 Preamble\r\n");
}

void TestPreambleRecording::markerLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // A position no marker line can hold is left out.
    const QVector<qint64> positions{5, qint64(1) << 40, -7};
    QCOMPARE(appendMarkerLines(before, positions, QStringLiteral("Preamble")), after);
    const QString path = dir.filePath(QStringLiteral("lines.pos"));
    QFile::remove(path);
    // With nothing before, no file is written, so appendMarkersToFile has to create it.
    if (!before.isEmpty())
        QVERIFY(writeFile(path, before));
    QString error;
    QVERIFY(appendMarkersToFile(path, positions, QStringLiteral("Preamble"), &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), after);
    // A folder is no marker file.
    QVERIFY(!appendMarkersToFile(dir.path(), positions, QStringLiteral("Preamble"), &error));
    QVERIFY(!error.isEmpty());
}

void TestPreambleRecording::markerStarts()
{
    const QVector<qint64> markers{5000, 50, 100000};
    // Block of 10000: targets 4000, 0, 99000.
    QCOMPARE(nextMarkerStart(markers, 0, 10000), qint64(4000));
    QCOMPARE(nextMarkerStart(markers, 4000, 10000), qint64(99000));
    // No marker target lies after 99000, so the result is -1.
    QCOMPARE(nextMarkerStart(markers, 99000, 10000), qint64(-1));
    QCOMPARE(previousMarkerStart(markers, 99000, 10000), qint64(4000));
    // 50 - 1000 is below zero, so that target is held at 0.
    QCOMPARE(previousMarkerStart(markers, 4000, 10000), qint64(0));
    QCOMPARE(previousMarkerStart(markers, 0, 10000), qint64(-1));
    // An empty marker list gives -1.
    QCOMPARE(nextMarkerStart({}, 0, 10000), qint64(-1));

    // Numbered in position order, a marker found and kept in the file counted once.
    const QVector<qint64> twice{5000, 50, 100000, 5000};
    // 5000 appears twice and is counted once.
    QCOMPARE(distinctMarkerCount(twice), 3);
    QCOMPARE(markerNumberAt(twice, 0, 10000), 1);
    QCOMPARE(markerNumberAt(twice, 4000, 10000), 2);
    QCOMPARE(markerNumberAt(twice, 99000, 10000), 3);
    // 1234 is no marker's target, so it gives 0.
    QCOMPARE(markerNumberAt(twice, 1234, 10000), 0);
}

TARVIX_WINDOW_TEST_MAIN(TestPreambleRecording)
#include "test_preamble_recording.moc"
