// Opening recordings: the format question, the file state and read-outs, the Open dialog,
// drag and drop, and stepping through the recordings of a folder.

#include "files_fixture.h"
#include "windowtestmain.h"
#include "folderstep.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace filesfixture;

// Drives opening in a real window: the format question through answerFormatDialog and a shared
// FormatDialogAnswer that counts the asks, the read-outs and controls that follow from a file's
// size, format and rate, the Open dialog through a UserPrompts handler, drag and drop through
// events sent by hand, and stepping through a folder. Most functions make a fresh temporary folder
// and window, and cleanup resets the handlers after each one. A cancelled question or a refused
// file leaves the window as it was, and a rate given at opening skips the question.
class TestFilesOpen : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { UserPrompts::resetHandlers(); }

    void sizesGiveCountsAndDuration_data();
    void sizesGiveCountsAndDuration();
    void firstQuestionShowsTheDefaultRate();
    void rateFromTheCommandLineSkipsTheQuestion();
    void cancelledQuestionKeepsThePreviousFile();
    void unreadableFileWritesTheMessageOnly();
    void openDialog();
    void dragEnterAcceptsOnlyTextAndUris_data();
    void dragEnterAcceptsOnlyTextAndUris();
    void dropOpensOnlyTheLastCandidate_data();
    void dropOpensOnlyTheLastCandidate();
    void folderStepping_data();
    void folderStepping();
    void steppingKeepsFormatAndBlockFields();
    void steppedFileNameArithmetic();
};

void TestFilesOpen::sizesGiveCountsAndDuration_data()
{
    // bytes is the file size, resolution the bits per component, count and ts the expected samples
    // and duration, and sizeField the block size shown.
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("ts");
    QTest::addColumn<QString>("sizeField");

    // 1000000 bytes at 4 bytes per complex sample give 250000 samples, 31.25 s at 8000 Hz; the
    // size field shows the smaller of the count and 200000.
    QTest::newRow("16 bit 1 MB") << 1000000 << 16 << 8000 << qint64(250000) << "00:00:31.250" << "200000";
    // 2 bytes per sample: 500000 samples, 62.5 s.
    QTest::newRow("8 bit 1 MB") << 1000000 << 8 << 8000 << qint64(500000) << "00:01:02.500" << "200000";
    // 8 bytes per sample give 125000, below 200000, so the block covers the whole file.
    QTest::newRow("32 bit 1 MB") << 1000000 << 32 << 8000 << qint64(125000) << "00:00:15.625" << "125000";
    // Whole samples only: 1001 bytes hold 250 samples of 4 bytes, and the last byte is ignored.
    QTest::newRow("16 bit partial sample") << 1001 << 16 << 1000 << qint64(250) << "00:00:00.250" << "250";
    QTest::newRow("8 bit partial sample") << 7 << 8 << 1000 << qint64(3) << "00:00:00.003" << "3";
    // An empty file gives no samples, zero duration and a size of 0.
    QTest::newRow("empty file") << 0 << 16 << 1000 << qint64(0) << "00:00:00.000" << "0";
    // 90000 s is 25 hours: the clock wraps past midnight.
    QTest::newRow("more than a day") << 180000 << 8 << 1 << qint64(90000) << "01:00:00.000" << "90000";
}

void TestFilesOpen::sizesGiveCountsAndDuration()
{
    QFETCH(int, bytes);
    QFETCH(int, resolution);
    QFETCH(int, rate);
    QFETCH(qint64, count);
    QFETCH(QString, ts);
    QFETCH(QString, sizeField);

    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), QByteArray(bytes, '\x01'));
    // Shared with the dialog handler, which answers with this rate and resolution and counts each
    // time it is asked.
    auto answer = std::make_shared<FormatDialogAnswer>();
    answer->rate = rate;
    answer->resolution = resolution;
    answerFormatDialog(answer);
    auto w = makeWindow();
    // With no file yet, the block, centre and brightness controls start disabled; the first open
    // enables them.
    QVERIFY(!w->form().blockFrame->isEnabled());
    QVERIFY(!w->form().frameCFreq->isEnabled());
    QVERIFY(!w->form().actionLockBrightness->isEnabled());

    w->openSignalFile(path, 0);

    QCOMPARE(answer->timesAsked, 1);
    QCOMPARE(w->currentFilePath(), path);
    QCOMPARE(w->currentResolution(), resolution);
    QCOMPARE(w->currentSampleRate(), qint64(rate));
    QCOMPARE(w->currentSampleCount(), count);
    QCOMPARE(w->form().label_tsv->text(), ts);
    QCOMPARE(w->form().label_fsv->text(), QStringLiteral("%1 Hz").arg(rate));
    QCOMPARE(w->windowTitle(), QStringLiteral("rec.sgn - Tarvix"));
    QCOMPARE(w->form().sizeBlockLineEdit->text(), sizeField);
    QCOMPARE(w->currentBlock().size(), sizeField.toInt());
    QVERIFY(w->form().blockFrame->isEnabled());
    QVERIFY(w->form().frameCFreq->isEnabled());
    QVERIFY(w->form().actionLockBrightness->isEnabled());
}

void TestFilesOpen::firstQuestionShowsTheDefaultRate()
{
    QTemporaryDir dir;
    const QString a = writeFile(dir, QStringLiteral("a.sgn"), QByteArray(400, '\0'));
    auto answer = std::make_shared<FormatDialogAnswer>();
    answer->rate = 96000;
    answerFormatDialog(answer);
    auto w = makeWindow();

    w->openSignalFile(a, 0);
    // The first question shows the default 11025 and the second shows the rate accepted before;
    // reopening the same file without a rate asks again.
    QCOMPARE(answer->rateShownWhenAsked, 11025);
    w->openSignalFile(a, 0);
    QCOMPARE(answer->rateShownWhenAsked, 96000);
    QCOMPARE(w->form().label_fsv->text(), QStringLiteral("96000 Hz"));
}

void TestFilesOpen::rateFromTheCommandLineSkipsTheQuestion()
{
    QTemporaryDir dir;
    // Four 16-bit values make two complex samples, with real and imaginary parts interleaved.
    const QString path = writeFile(dir, QStringLiteral("rec.pcm"), int16Samples({1000, -2000, 3, 4}));
    auto answer = std::make_shared<FormatDialogAnswer>();
    // 8 would be used only if the question were asked.
    answer->resolution = 8;
    answerFormatDialog(answer);
    auto w = makeWindow();

    w->openSignalFile(path, 48000);

    QCOMPARE(answer->timesAsked, 0);
    // With a rate given, a .pcm file opens as 16-bit without asking.
    QCOMPARE(w->currentResolution(), 16);
    QCOMPARE(w->currentSampleRate(), qint64(48000));
    QCOMPARE(w->currentSampleCount(), qint64(2));
    QCOMPARE(w->currentBlock().size(), 2);
    QCOMPARE(w->currentBlock().at(0).re, 1000.0f);
    QCOMPARE(w->currentBlock().at(0).im, -2000.0f);
    QCOMPARE(w->form().label_fsv->text(), QStringLiteral("48000 Hz"));
}

void TestFilesOpen::cancelledQuestionKeepsThePreviousFile()
{
    QTemporaryDir dir;
    const QString first = writeFile(dir, QStringLiteral("first.sgn"), int16Samples({7, 8, 9, 10}));
    const QString second = writeFile(dir, QStringLiteral("second.sgn"), QByteArray(4000, '\0'));
    auto answer = std::make_shared<FormatDialogAnswer>();
    // The first file is accepted with the answer's defaults, which give the 8000 Hz and 16 bits
    // checked below.
    answerFormatDialog(answer);
    auto w = makeWindow();
    w->openSignalFile(first, 0);
    const QString title = w->windowTitle();
    const QString ts = w->form().label_tsv->text();

    answer->accept = false;
    answer->rate = 44100;
    answer->resolution = 8;
    w->openSignalFile(second, 0);

    // The second file was asked about and then cancelled; the window still shows the first: 8
    // bytes, two samples, and a real part of 9 in the second.
    QCOMPARE(answer->timesAsked, 2);
    QCOMPARE(w->currentFilePath(), first);
    QCOMPARE(w->currentSampleRate(), qint64(8000));
    QCOMPARE(w->currentResolution(), 16);
    QCOMPARE(w->currentSampleCount(), qint64(2));
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->form().label_tsv->text(), ts);
    QCOMPARE(w->currentBlock().size(), 2);
    QCOMPARE(w->currentBlock().at(1).re, 9.0f);
}

void TestFilesOpen::unreadableFileWritesTheMessageOnly()
{
    // Refused before anything changes: the window stays as it was, and the user is told why.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.sgn"));
    auto w = makeWindow();
    QStringList boxes;
    UserPrompts::setMessageHandler([&](QWidget *, QMessageBox::Icon, const QString &, const QString &text) { boxes << text; });
    // Also fails the test if this debug line is not printed.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Error open file ") + missing));
    // A rate is given, so only the missing file can stop the opening.
    w->openSignalFile(missing, 8000);
    QVERIFY(w->currentFilePath().isEmpty());
    QCOMPARE(w->windowTitle(), QStringLiteral("Tarvix"));
    QVERIFY(w->currentBlock().isEmpty());
    QVERIFY(!w->form().actionLockBrightness->isEnabled());
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.at(0).contains(missing) && boxes.at(0).contains(QStringLiteral("No such file")), qPrintable(boxes.at(0)));
}

void TestFilesOpen::openDialog()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), QByteArray(40, '\0'));
    auto answer = std::make_shared<FormatDialogAnswer>();
    answerFormatDialog(answer);
    auto w = makeWindow();

    QString reply;
    QStringList asked;
    QWidget *askedParent = nullptr;
    // Records the parent, caption, starting folder and filter of each Open dialog and answers with
    // reply.
    UserPrompts::setOpenFileHandler([&](QWidget *parent, const QString &caption, const QString &folder,
                                        const QString &filter) {
        askedParent = parent;
        asked << caption << folder << filter;
        return reply;
    });

    reply = QString();  // cancelled
    w->form().actionOpen->trigger();
    QCOMPARE(answer->timesAsked, 0);
    QVERIFY(w->currentFilePath().isEmpty());
    QCOMPARE(askedParent, w.get());
    QCOMPARE(asked.value(0), QStringLiteral("Select File"));
    // The filter offers all files first, then .sgn in either case, then .pcm.
    QCOMPARE(asked.value(2), QStringLiteral("Raw Data (*);;signal (*.sgn *.SGN);;pcm (*.pcm)"));

    // A missing file and a folder are both refused before the format question is reached.
    reply = dir.filePath(QStringLiteral("missing.sgn"));
    w->form().actionOpen->trigger();
    QCOMPARE(answer->timesAsked, 0);

    reply = dir.path();  // a folder is not a recording
    w->form().actionOpen->trigger();
    QCOMPARE(answer->timesAsked, 0);

    reply = path;
    asked.clear();
    w->form().actionOpen->trigger();
    QCOMPARE(answer->timesAsked, 1);
    QCOMPARE(w->currentFilePath(), path);
    // 40 bytes at the default 16 bits give 10 samples.
    QCOMPARE(w->currentSampleCount(), qint64(10));

    // The next Open starts in the folder of the file just opened.
    asked.clear();
    reply = QString();
    w->form().actionOpen->trigger();
    QCOMPARE(asked.value(1), QFileInfo(path).absolutePath());
}

void TestFilesOpen::dragEnterAcceptsOnlyTextAndUris_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("uri list") << "text/uri-list" << true;
    QTest::newRow("plain text") << "text/plain" << true;
    QTest::newRow("image") << "image/png" << false;
}

void TestFilesOpen::dragEnterAcceptsOnlyTextAndUris()
{
    QFETCH(QString, format);
    QFETCH(bool, accepted);
    auto w = makeWindow();
    QMimeData data;
    data.setData(format, QByteArray("file:///tmp/x"));
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts unaccepted, so only the window's handler can accept it.
    event.setAccepted(false);
    // The window logs each type that enters, and ignoreMessage also requires that line.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("mimeData: ") + format));
    QCoreApplication::sendEvent(w.get(), &event);
    QCOMPARE(event.isAccepted(), accepted);
}

void TestFilesOpen::dropOpensOnlyTheLastCandidate_data()
{
    QTest::addColumn<bool>("asUrls");
    QTest::addColumn<QStringList>("names");  // relative to the folder; "" stays empty
    QTest::addColumn<QString>("opened");     // "" for nothing

    // Only the last candidate is opened; a missing or empty last one opens nothing, even when
    // earlier ones exist.
    QTest::newRow("three urls") << true << QStringList{"a.sgn", "b.sgn", "c.sgn"} << "c.sgn";
    QTest::newRow("last url missing") << true << QStringList{"a.sgn", "nope.sgn"} << "";
    QTest::newRow("text lines") << false << QStringList{"a.sgn", "b.sgn"} << "b.sgn";
    QTest::newRow("text with empty last line") << false << QStringList{"a.sgn", "b.sgn", ""} << "";
}

void TestFilesOpen::dropOpensOnlyTheLastCandidate()
{
    QFETCH(bool, asUrls);
    QFETCH(QStringList, names);
    QFETCH(QString, opened);

    QTemporaryDir dir;
    for (const char *name : {"a.sgn", "b.sgn", "c.sgn"})
        writeFile(dir, QString::fromLatin1(name), QByteArray(8, '\0'));
    auto answer = std::make_shared<FormatDialogAnswer>();
    answerFormatDialog(answer);
    auto w = makeWindow();

    QMimeData data;
    if (asUrls) {
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(dir.filePath(name));
        data.setUrls(urls);
    } else {
        QStringList lines;
        for (const QString &name : names)
            lines << (name.isEmpty() ? QString() : dir.filePath(name));
        data.setText(lines.join(QLatin1Char('\n')));
    }
    // As a real drag does: the drop goes to the widget that accepted the drag entering it.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    QCoreApplication::sendEvent(w.get(), &event);

    // The drop is accepted even when nothing is opened.
    QVERIFY(event.isAccepted());
    if (opened.isEmpty()) {
        QCOMPARE(answer->timesAsked, 0);
        QVERIFY(w->currentFilePath().isEmpty());
    } else {
        QCOMPARE(answer->timesAsked, 1);
        QCOMPARE(w->currentFilePath(), QFileInfo(dir.filePath(opened)).absoluteFilePath());
    }
}

void TestFilesOpen::folderStepping_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("to");  // "" for no step

    // Next walks B, a, c (case-sensitive); Prev walks a, B, c (ignoring case).
    QTest::newRow("next from a") << "a.sgn" << true << "c.sgn";
    QTest::newRow("prev from c") << "c.sgn" << false << "B.sgn";
    QTest::newRow("next from B") << "B.sgn" << true << "a.sgn";
    QTest::newRow("prev from B") << "B.sgn" << false << "a.sgn";
    // At either end there is no step, and the current file stays open.
    QTest::newRow("next from last") << "c.sgn" << true << "";
    QTest::newRow("prev from first") << "a.sgn" << false << "";
    // No dot: the pattern is "*.", which only names ending in a dot match.
    QTest::newRow("no suffix") << "plain" << true << "zz.";
}

void TestFilesOpen::folderStepping()
{
    QFETCH(QString, from);
    QFETCH(bool, next);
    QFETCH(QString, to);

    QTemporaryDir dir;
    // Files that stepping must skip: a hidden .sgn, another suffix, and a folder named like a
    // recording. By the rows, .hidden.sgn would come before a.sgn and folder.sgn after c.sgn if
    // they were counted.
    for (const char *name : {"a.sgn", "B.sgn", "c.sgn", ".hidden.sgn", "d.pcm", "plain", "zz."})
        writeFile(dir, QString::fromLatin1(name), QByteArray(40, '\0'));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.sgn")));
    auto w = makeWindow();
    const QString start = dir.filePath(from);
    // A rate is given, so no question is asked for the first file.
    w->openSignalFile(start, 8000);

    if (next)
        w->form().actionNextFile->trigger();
    else
        w->form().actionPrevFile->trigger();

    QCOMPARE(w->currentFilePath(), to.isEmpty() ? start : dir.filePath(to));
    // The title follows the file actually open.
    QCOMPARE(w->windowTitle(), QStringLiteral("%1 - Tarvix").arg(to.isEmpty() ? from : to));
}

void TestFilesOpen::steppingKeepsFormatAndBlockFields()
{
    QTemporaryDir dir;
    const QString a = writeFile(dir, QStringLiteral("a.sgn"), QByteArray(2000, '\x05'));  // 1000 samples at 8 bits
    writeFile(dir, QStringLiteral("b.sgn"), QByteArray(300, '\x06'));                      // 150 samples
    auto answer = std::make_shared<FormatDialogAnswer>();
    answer->rate = 1000;
    answer->resolution = 8;
    answerFormatDialog(answer);
    auto w = makeWindow();
    w->openSignalFile(a, 0);
    setBlockFields(*w, 100, 200);

    // Stepping keeps the format and rate of the file before, so b opens without a second question.
    w->form().actionNextFile->trigger();

    QCOMPARE(answer->timesAsked, 1);
    QCOMPARE(w->currentFilePath(), dir.filePath(QStringLiteral("b.sgn")));
    QCOMPARE(w->currentResolution(), 8);
    QCOMPARE(w->currentSampleCount(), qint64(150));
    // 150 samples at 1000 Hz last 0.150 s.
    QCOMPARE(w->form().label_tsv->text(), QStringLiteral("00:00:00.150"));
    QCOMPARE(w->form().label_fsv->text(), QStringLiteral("1000 Hz"));
    // Neither field is fitted to the shorter file: the block runs past its end and is filled with 0.
    QCOMPARE(w->form().numBlockLineEdit->text(), QStringLiteral("100"));
    QCOMPARE(w->form().sizeBlockLineEdit->text(), QStringLiteral("200"));
    QCOMPARE(w->currentFirstSample(), qint64(100));
    const SampleBlock &block = w->currentBlock();
    QCOMPARE(block.size(), 200);
    // From start 100, b's 150 samples fill indices 0 to 49 of the block; an 8-bit byte 6 reads as
    // 6.0, and the rest is 0.
    QCOMPARE(block.at(49).re, 6.0f);
    QCOMPARE(block.at(50).re, 0.0f);
    QCOMPARE(block.at(199).im, 0.0f);

    // The Open dialog still starts where the first file was chosen.
    QString folderAsked;
    UserPrompts::setOpenFileHandler([&](QWidget *, const QString &, const QString &folder, const QString &) {
        folderAsked = folder;
        return QString();
    });
    w->form().actionOpen->trigger();
    QCOMPARE(folderAsked, QFileInfo(a).absolutePath());
}

void TestFilesOpen::steppedFileNameArithmetic()
{
    const QStringList names{"B.sgn", "a.sgn", "c.sgn"};
    // For a name not in the list, Next gives the first name and Previous gives none. The match is
    // exact, so A.sgn is not taken for a.sgn, and an empty list gives no step.
    QCOMPARE(steppedFileName(names, QStringLiteral("gone.sgn"), FolderStep::Next), QStringLiteral("B.sgn"));
    QCOMPARE(steppedFileName(names, QStringLiteral("gone.sgn"), FolderStep::Previous), QString());
    QCOMPARE(steppedFileName(names, QStringLiteral("A.sgn"), FolderStep::Next), QStringLiteral("B.sgn"));
    QCOMPARE(steppedFileName({}, QStringLiteral("a.sgn"), FolderStep::Next), QString());
}

TARVIX_WINDOW_TEST_MAIN(TestFilesOpen)
#include "test_files_open.moc"
