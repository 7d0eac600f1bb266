// Saving a block: the proposed name, the 16-bit conversion with saturation, the round trip through
// a saved file, and failures that must neither damage files nor go unreported.

#include "blockexport.h"
#include "files_fixture.h"
#include "messageboxlog.h"
#include "recording.h"
#include "recordingname.h"
#include "windowtestmain.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

using namespace filesfixture;

// Each private slot is a Qt Test case, and each slot ending in _data supplies the rows that QFETCH
// reads in the slot of the same name without that suffix. The prompt handlers installed by the
// tests capture the test's locals by reference, so they must not outlive it.
class TestFilesExport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function, so a handler whose captured locals are gone
    // never answers a prompt in a later test.
    void cleanup() { UserPrompts::resetHandlers(); }

    void proposedNames_data();
    void proposedNames();
    void proposedNamesReadBack_data();
    void proposedNamesReadBack();
    void componentsTo16Bit_data();
    void componentsTo16Bit();
    void saveDialogGetsTheProposedName();
    void eightBitBlockReadsBackAs16Bit();
    void floatsWithinOneSaveAsMinusOneZeroOne();
    void emptyBlockGivesEmptyFile();
    void cancelWritesAndLogsNothing();
    void saveThatCannotStartSaysSo_data();
    void saveThatCannotStartSaysSo();
    void failedWriteWarnsAndLeavesNoFile();
    void saveOntoAnInputIsRefusedBeforeAnyQuestion_data();
    void saveOntoAnInputIsRefusedBeforeAnyQuestion();
    void replacingAsksFirstNamingEveryFile();
};

void TestFilesExport::proposedNames_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<double>("fc");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QString>("proposed");

    // The proposed name is the stem, then a group of centre, rate and first sample, then the
    // original suffix: "sig" and "pcm" give sig(IQ_Fc1500_Fd96000_Sb200000_INV).pcm. _INV is
    // appended only when the inverted flag is true.
    QTest::newRow("example") << "/rec/sig.pcm" << 1500.0 << qint64(96000) << qint64(200000) << true
                             << "/rec/sig(IQ_Fc1500_Fd96000_Sb200000_INV).pcm";
    // Only the last dot splits off the suffix, so "a.b.c" keeps "a.b" as the stem and "c" as the
    // suffix.
    QTest::newRow("several dots") << "/rec/a.b.c" << 0.0 << qint64(8000) << qint64(0) << false
                                  << "/rec/a.b(IQ_Fc0_Fd8000_Sb0).c";
    // Without a suffix the proposed name still ends in a dot, with nothing after it.
    QTest::newRow("no suffix") << "/rec/plain" << 0.0 << qint64(8000) << qint64(5) << false
                               << "/rec/plain(IQ_Fc0_Fd8000_Sb5).";
    QTest::newRow("negative centre") << "/rec/x.sgn" << -2500.0 << qint64(48000) << qint64(10) << false
                                     << "/rec/x(IQ_Fc-2500_Fd48000_Sb10).sgn";
    // The centre is rounded to the nearest whole number, not truncated: 1234.567 becomes 1235.
    QTest::newRow("fractional centre") << "/rec/x.sgn" << 1234.567 << qint64(48000) << qint64(0) << false
                                       << "/rec/x(IQ_Fc1235_Fd48000_Sb0).sgn";
    // 8589934592 is 2^33, beyond 32 bits, which is why rate and first sample travel as qint64. The
    // digits must come out without any grouping separators.
    QTest::newRow("large numbers, no grouping") << "/rec/x.sgn" << 1234567890.0 << qint64(2000000000)
                                                << qint64(8589934592) << false
                                                << "/rec/x(IQ_Fc1234567890_Fd2000000000_Sb8589934592).sgn";
}

void TestFilesExport::proposedNames()
{
    QFETCH(QString, signal);
    QFETCH(double, fc);
    QFETCH(qint64, rate);
    QFETCH(qint64, first);
    QFETCH(bool, inverted);
    QFETCH(QString, proposed);
    QCOMPARE(proposedBlockFileName(signal, fc, rate, first, inverted), proposed);
}

// Whatever the recording's suffix declared, the proposed name reads back as what the block is:
// 16-bit samples at its rate, centred where the shift put it.
void TestFilesExport::proposedNamesReadBack_data()
{
    QTest::addColumn<QString>("recording");
    QTest::addColumn<double>("fc");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QString>("proposed");
    // Columns: the recording path, the shift, the inverted flag, the expected proposed name within
    // /rec, and the centre frequency the name hints must read back from it.
    QTest::addColumn<double>("centre");  // NaN: none

    const double none = std::nan("");
    // Recording stem whose name carries a centre and a rate; every suffix row below reuses it, so
    // only the suffix differs between those rows.
    const char *rtl = "door_bell_433.92M_250k";
    // Recording suffix and the suffix the proposed name is expected to get. Every 8-bit and float
    // form becomes cs16, and the two suffixes that already read as 16-bit samples are kept. Case
    // does not matter: CU8 maps like cu8.
    const struct {
        const char *suffix;
        const char *proposedSuffix;
    } suffixes[] = {{"cu8", "cs16"},  {"CU8", "cs16"},     {"u8", "cs16"},   {"complex16u", "cs16"},
                    {"cs8", "cs16"},  {"s8", "cs16"},      {"complex16s", "cs16"}, {"cf32", "cs16"},
                    {"fc32", "cs16"}, {"cfile", "cs16"},   {"complex", "cs16"}, {"cs16", "cs16"},
                    {"s16", "s16"},   {"complex32s", "complex32s"}};
    // Each suffix row has no shift and no inversion, so the expected centre is the stem's 433.92e6
    // unchanged.
    for (const auto &row : suffixes)
        QTest::newRow(row.suffix) << QStringLiteral("/rec/%1.%2").arg(QLatin1String(rtl), QLatin1String(row.suffix))
                                  << 0.0 << false
                                  << QStringLiteral("%1(IQ_Fc0_Fd250000_Sb60000).%2")
                                         .arg(QLatin1String(rtl), QLatin1String(row.proposedSuffix))
                                  << 433.92e6;
    // With Fc20000 the expected centre is 433.92e6 + 20000 = 433.94e6.
    QTest::newRow("shifted") << "/rec/door_bell_433.92M_250k.cu8" << 20000.0 << false
                             << "door_bell_433.92M_250k(IQ_Fc20000_Fd250000_Sb60000).cs16" << 433.94e6;
    // With _INV the same shift counts the other way: 433.92e6 - 20000 = 433.90e6.
    QTest::newRow("shifted, inverted") << "/rec/door_bell_433.92M_250k.cu8" << 20000.0 << true
                                       << "door_bell_433.92M_250k(IQ_Fc20000_Fd250000_Sb60000_INV).cs16" << 433.90e6;
    // The wav suffix is replaced by cs16. The expected centre is 868300000 - 300000 = 868e6.
    QTest::newRow("wav") << "/rec/SDRSharp_20240101_120000Z_868300000Hz_IQ.wav" << -300000.0 << false
                         << "SDRSharp_20240101_120000Z_868300000Hz_IQ(IQ_Fc-300000_Fd250000_Sb60000).cs16" << 868e6;
    // The SigMF data suffix becomes cs16, and this name is expected to carry no centre at all.
    QTest::newRow("SigMF") << "/rec/cap.sigmf-data" << 0.0 << false << "cap(IQ_Fc0_Fd250000_Sb60000).cs16" << none;
    QTest::newRow("gqrx floats") << "/rec/gqrx_20240101_120000_433920000_250000_fc.raw" << 0.0 << false
                                 << "gqrx_20240101_120000_433920000_250000_fc(IQ_Fc0_Fd250000_Sb60000).cs16"
                                 << 433.92e6;
    // The pcm suffix is kept, and no centre is expected from this name.
    QTest::newRow("headerless, no format") << "/rec/sig.pcm" << 1500.0 << false
                                           << "sig(IQ_Fc1500_Fd250000_Sb60000).pcm" << none;
    // An existing group in the stem is kept as it is, and the new group is appended after it
    // rather than replacing it.
    QTest::newRow("a saved block saved again") << "/rec/door_bell_433.92M_250k(IQ_Fc20000_Fd250000_Sb0_INV).cs16"
                                               << 5000.0 << true
                                               << "door_bell_433.92M_250k(IQ_Fc20000_Fd250000_Sb0_INV)"
                                                  "(IQ_Fc5000_Fd250000_Sb60000_INV).cs16"
                                               << 433.905e6;
}

void TestFilesExport::proposedNamesReadBack()
{
    QFETCH(QString, recording);
    QFETCH(double, fc);
    QFETCH(bool, inverted);
    QFETCH(QString, proposed);
    QFETCH(double, centre);
    // Rate 250000 and first sample 60000 are the same for every row, so each expected name holds
    // Fd250000_Sb60000.
    const QString path = proposedBlockFileName(recording, fc, 250000, 60000, inverted);
    QCOMPARE(path, QStringLiteral("/rec/") + proposed);

    // The resolution is taken from the suffix when it yields one; a result of zero leaves it to
    // the hints parsed from the whole name.
    const int bySuffix = resolutionOfSuffix(QFileInfo(path).suffix());
    const NameHints hints = nameHints(path);
    // Either way the proposed file must read back as 16-bit samples.
    QCOMPARE(bySuffix != 0 ? bySuffix : hints.resolution, ResolutionS16);
    QCOMPARE(hints.sampleRate, qint64(250000));
    // The first check only says whether both are NaN. The values are compared only when a centre
    // is expected.
    QCOMPARE(std::isnan(hints.centerFrequency), std::isnan(centre));
    if (!std::isnan(centre))
        QCOMPARE(hints.centerFrequency, centre);
}

void TestFilesExport::componentsTo16Bit_data()
{
    // Rows for the float to 16-bit conversion: it truncates toward zero, clamps to -32768..32767,
    // and turns NaN of either sign into 0.
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("zero") << 0.0f << 0;
    QTest::newRow("1.9 truncates") << 1.9f << 1;
    QTest::newRow("-1.9 truncates toward zero") << -1.9f << -1;
    // Truncation toward zero gives 0 here, not -1.
    QTest::newRow("-0.5") << -0.5f << 0;
    QTest::newRow("top") << 32767.0f << 32767;
    // 32767.9 truncates to 32767, so it stays in range without being clamped.
    QTest::newRow("just above top") << 32767.9f << 32767;
    QTest::newRow("bottom") << -32768.0f << -32768;
    QTest::newRow("just below bottom") << -32768.9f << -32768;
    QTest::newRow("40000 saturates") << 40000.0f << 32767;
    QTest::newRow("-40000 saturates") << -40000.0f << -32768;
    // Converting modulo 2^16 would make 65536 into 0; saturation must give 32767 instead.
    QTest::newRow("65536 does not wrap to 0") << 65536.0f << 32767;
    QTest::newRow("huge") << 3e38f << 32767;
    QTest::newRow("+inf") << std::numeric_limits<float>::infinity() << 32767;
    QTest::newRow("-inf") << -std::numeric_limits<float>::infinity() << -32768;
    // NaN has no sign to saturate toward, so it is expected to become 0.
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
    QTest::newRow("-NaN") << -std::numeric_limits<float>::quiet_NaN() << 0;
}

void TestFilesExport::componentsTo16Bit()
{
    QFETCH(float, value);
    QFETCH(int, expected);
    // The single-component conversion is checked first, then the same value written as part of a
    // sample.
    QCOMPARE(int(toInt16Saturated(value)), expected);

    // In a sample, as I and as Q, little-endian.
    const Complex32f sample{value, -1.0f};
    // One complex sample: two bytes of I, then two bytes of Q.
    char bytes[4];
    toInt16Samples(&sample, 1, bytes);
    QCOMPARE(int(qFromLittleEndian<qint16>(bytes)), expected);
    QCOMPARE(int(qFromLittleEndian<qint16>(bytes + 2)), -1);
}

void TestFilesExport::saveDialogGetsTheProposedName()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(1000));
    auto w = makeWindow();
    // The block is set to start at sample 300 and to hold 200 samples, which is where Sb300 in the
    // name and the 200 × 4 bytes come from.
    setBlockFields(*w, 300, 200);
    w->openSignalFile(path, 96000);
    // Ticking the inversion box must add _INV to the proposed name.
    QTest::mouseClick(w->form().checkBoxInv, Qt::LeftButton);

    QStringList asked;
    QWidget *askedParent = nullptr;
    // The dialog handler records its arguments and accepts the proposed name unchanged, so the
    // save goes to exactly that path.
    UserPrompts::setSaveFileHandler([&](QWidget *parent, const QString &caption, const QString &file,
                                        const QString &filter) {
        askedParent = parent;
        asked << caption << file << filter;
        return file;
    });
    w->form().actionSave->trigger();

    // The save dialog must be parented to the main window.
    QCOMPARE(askedParent, w.get());
    QCOMPARE(asked.value(0), QStringLiteral("Save Block"));
    // The proposal sits beside the recording. It has Fc0 because nothing was shifted, and Fd96000
    // from the rate given to openSignalFile.
    const QString proposed = dir.filePath(QStringLiteral("rec(IQ_Fc0_Fd96000_Sb300_INV).sgn"));
    QCOMPARE(asked.value(1), proposed);
    QCOMPARE(asked.value(2), QStringLiteral("Raw Data (*);;signal (*.sgn *.SGN);;pcm (*.pcm)"));

    // The block as the views show it, conjugated, in 16 bits.
    QFile saved(proposed);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QCOMPARE(bytes.size(), 200 * 4);
    for (int i = 0; i < 200; ++i) {
        QCOMPARE(int(qFromLittleEndian<qint16>(bytes.constData() + 4 * i)), 300 + i);
        QCOMPARE(int(qFromLittleEndian<qint16>(bytes.constData() + 4 * i + 2)), 300 + i);
    }
}

void TestFilesExport::eightBitBlockReadsBackAs16Bit()
{
    QTemporaryDir dir;
    QByteArray file;
    // Each pair holds I = k and Q = 255 - k, so the 256 samples together cover every byte value in
    // both components.
    for (int k = 0; k < 256; ++k)
        file += char(k), file += char(255 - k);
    const QString path = writeFile(dir, QStringLiteral("rec8.sgn"), file);
    // The format dialog is answered in advance with 8 bits at 22050, and the file is then opened
    // with rate 0.
    auto answer = std::make_shared<FormatDialogAnswer>();
    answer->resolution = 8;
    answer->rate = 22050;
    answerFormatDialog(answer);
    auto w = makeWindow();
    w->openSignalFile(path, 0);
    const SampleBlock read8 = w->currentBlock();
    QCOMPARE(read8.size(), 256);

    const QString target = dir.filePath(QStringLiteral("saved16.sgn"));
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return target; });
    w->form().actionSave->trigger();
    // 256 samples at 4 bytes each, twice the size of the 8-bit input.
    QCOMPARE(QFileInfo(target).size(), qint64(256 * 4));

    // Read back as a 16-bit recording at the same rate: the same values.
    w->openSignalFile(target, 22050);
    QCOMPARE(w->currentResolution(), 16);
    QCOMPARE(w->currentBlock().size(), 256);
    for (int k = 0; k < 256; ++k) {
        QCOMPARE(w->currentBlock()[k].re, float(qint8(k)));
        QCOMPARE(w->currentBlock()[k].im, float(qint8(255 - k)));
        // The 16-bit read back must equal what the 8-bit read produced for the same sample.
        QCOMPARE(w->currentBlock()[k].re, read8[k].re);
    }
}

void TestFilesExport::floatsWithinOneSaveAsMinusOneZeroOne()
{
    QTemporaryDir dir;
    // Six floats, that is three complex samples, all with a magnitude of at most one.
    const QString path = writeFile(dir, QStringLiteral("f.raw"),
                                   floatSamples({bitsOf(0.99f), bitsOf(-0.99f), bitsOf(1.0f), bitsOf(-1.0f),
                                                 bitsOf(0.5f), bitsOf(-0.0f)}));
    // The 32 answered to the format dialog makes the file read as floats.
    auto answer = std::make_shared<FormatDialogAnswer>();
    answer->resolution = 32;
    answerFormatDialog(answer);
    auto w = makeWindow();
    w->openSignalFile(path, 0);
    const QString target = dir.filePath(QStringLiteral("out.raw"));
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return target; });
    w->form().actionSave->trigger();

    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Truncation toward zero gives 0.99→0, -0.99→0, 1→1, -1→-1, 0.5→0, -0.0→0.
    QCOMPARE(saved.readAll(), int16Samples({0, 0, 1, -1, 0, 0}));
}

void TestFilesExport::emptyBlockGivesEmptyFile()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("empty.sgn"), QByteArray());
    auto w = makeWindow();
    w->openSignalFile(path, 8000);
    QVERIFY(w->currentBlock().isEmpty());
    const QString target = dir.filePath(QStringLiteral("out.sgn"));
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return target; });
    w->form().actionSave->trigger();
    // An empty block must still create the file, with a length of zero.
    QVERIFY(QFileInfo(target).isFile());
    QCOMPARE(QFileInfo(target).size(), qint64(0));
}

void TestFilesExport::cancelWritesAndLogsNothing()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(100));
    auto w = makeWindow();
    w->openSignalFile(path, 8000);
    int boxes = 0;
    UserPrompts::setMessageHandler([&](QWidget *, QMessageBox::Icon, const QString &, const QString &) { ++boxes; });
    // An empty string from the save dialog means the user cancelled.
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
    MessageLog log;
    w->form().actionSave->trigger();
    QVERIFY(log.messages.isEmpty());
    QCOMPARE(boxes, 0);
    // Hidden files are listed too, so no leftover temporary file can escape the check; only the
    // recording may be there.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rec.sgn"});
}

void TestFilesExport::saveThatCannotStartSaysSo_data()
{
    // Each row either names a folder path that does not exist, or a single folder that is created
    // without write permission.
    QTest::addColumn<QString>("folder");     // where the block is saved, below the temporary folder
    QTest::addColumn<bool>("readOnly");      // the folder exists but may not be written
    QTest::addColumn<QString>("reasonWord"); // a word of the system's reason

    QTest::newRow("missing folder") << QStringLiteral("no/such/folder") << false << QStringLiteral("No such file");
    QTest::newRow("read-only folder") << QStringLiteral("locked") << true << QStringLiteral("Permission denied");
}

void TestFilesExport::saveThatCannotStartSaysSo()
{
    QFETCH(QString, folder);
    QFETCH(bool, readOnly);
    QFETCH(QString, reasonWord);
    // The effective user id 0 passes permission checks, so the read-only row cannot fail as
    // intended and is skipped.
    if (readOnly && geteuid() == 0)
        QSKIP("root writes into read-only folders, so the refusal cannot be made as root");

    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(100));
    if (readOnly) {
        QVERIFY(QDir(dir.path()).mkdir(folder));
        // Owner read and execute only: the folder can be listed and entered, but no file can be
        // created in it.
        QVERIFY(QFile::setPermissions(dir.filePath(folder), QFile::ReadOwner | QFile::ExeOwner));
    }
    auto w = makeWindow();
    w->openSignalFile(path, 8000);
    struct Box { QMessageBox::Icon icon; QString title, text; };
    QVector<Box> boxes;
    UserPrompts::setMessageHandler([&](QWidget *, QMessageBox::Icon icon, const QString &title, const QString &text) {
        boxes.append({icon, title, text});
    });
    // The target is placed inside the folder under test, so the save fails when it opens the file,
    // before any sample is written.
    const QString target = dir.filePath(folder + QStringLiteral("/out.sgn"));
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return target; });

    // The test expects this debug line to be printed and keeps it out of the test output; if the
    // line is not printed, the test fails.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Error open save file ") + target));
    w->form().actionSave->trigger();
    // The same warning as a save that fails halfway: the file and the system's reason.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].title, QStringLiteral("Save Block"));
    // The message shows the path with the platform's native separators.
    QVERIFY2(boxes[0].text.contains(QDir::toNativeSeparators(target)), qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(reasonWord), qPrintable(boxes[0].text));
    QVERIFY(!QFileInfo::exists(target));
    // Write permission is restored so that QTemporaryDir can delete the folder when the test ends.
    if (readOnly)
        QFile::setPermissions(dir.filePath(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A disk that fills up mid-write, made with the file size limit: writes past it fail with EFBIG.
class FileSizeLimit
{
public:
    // The old limit is saved before anything is changed so the destructor can put it back. SIGXFSZ
    // is ignored because its default action ends the process once a write passes the limit; while
    // it is ignored the write fails with EFBIG instead. Only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limit first, then the earlier SIGXFSZ handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    // The limits in force before construction, written back by the destructor.
    rlimit saved{};
    // The SIGXFSZ disposition that std::signal returned, reinstated by the destructor.
    void (*previousHandler)(int) = nullptr;
};

void TestFilesExport::failedWriteWarnsAndLeavesNoFile()
{
    QTemporaryDir dir;
    // 50000 samples × 4 bytes = 200000 bytes, well past the 64 KiB limit set below.
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(50000));  // 200 kB out
    // An existing file that a failed replacement must leave with exactly this content.
    const QString existing = writeFile(dir, QStringLiteral("old.sgn"), QByteArray("precious"));
    auto w = makeWindow();
    w->openSignalFile(path, 8000);

    struct Box { QMessageBox::Icon icon; QString title, text; };
    QVector<Box> boxes;
    UserPrompts::setMessageHandler([&](QWidget *, QMessageBox::Icon icon, const QString &title, const QString &text) {
        boxes.append({icon, title, text});
    });

    // Every replace question is answered yes, so saving onto old.sgn goes ahead and reaches the
    // failing write.
    UserPrompts::setQuestionHandler([](QWidget *, const QString &, const QString &) { return true; });
    // Once with a new name and once with the existing file, so both a fresh write and a
    // replacement must fail without leaving damage behind.
    for (const QString &target : {dir.filePath(QStringLiteral("new.sgn")), existing}) {
        UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return target; });
        boxes.clear();
        {
            // The limit lives only for this inner block, so it is lifted before the checks and
            // before the next pass.
            FileSizeLimit limit(64 * 1024);
            w->form().actionSave->trigger();
        }
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, QMessageBox::Warning);
        QVERIFY2(boxes[0].text.contains(QDir::toNativeSeparators(target)), qPrintable(boxes[0].text));
        // Accepts the system's reason for either a file that is too large or a full disk, since
        // those are the texts for EFBIG and ENOSPC.
        QVERIFY2(boxes[0].text.contains(QStringLiteral("large"), Qt::CaseInsensitive)
                     || boxes[0].text.contains(QStringLiteral("space"), Qt::CaseInsensitive),
                 qPrintable(boxes[0].text));
    }
    // Nothing half-written anywhere; the file that was there keeps its content.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"old.sgn", "rec.sgn"}));
    // The failed replacement must not have touched the old file's content.
    QFile old(existing);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("precious"));

    // With room again the same save succeeds.
    const QString target = dir.filePath(QStringLiteral("new.sgn"));
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return target; });
    boxes.clear();
    w->form().actionSave->trigger();
    QVERIFY(boxes.isEmpty());
    // Without the limit the whole block is written: 50000 × 4 = 200000 bytes.
    QCOMPARE(QFileInfo(target).size(), qint64(50000 * 4));
}

void TestFilesExport::saveOntoAnInputIsRefusedBeforeAnyQuestion_data()
{
    // Columns: the file the window opens, whether the SigMF action is used, the name given in the
    // save dialog, and the input file the refusal must name.
    QTest::addColumn<QString>("opened");   // the file the window opens
    QTest::addColumn<bool>("sigmf");       // Save Block as SigMF instead of Save Block
    QTest::addColumn<QString>("chosen");   // the name given in the save dialog
    QTest::addColumn<QString>("input");    // the file the refusal names beside the chosen one

    QTest::newRow("the recording") << "rec.sgn" << false << "rec.sgn" << "rec.sgn";
    // A symbolic link to the recording counts as the recording.
    QTest::newRow("a link to it") << "rec.sgn" << false << "link.sgn" << "rec.sgn";
    // The marker file that sits beside the recording is an input as well.
    QTest::newRow("its marker file") << "rec.sgn" << false << "rec.pos" << "rec.pos";
    QTest::newRow("the preamble") << "rec.sgn" << false << "preamble.pre" << "preamble.pre";
    QTest::newRow("the data of the open pair") << "pair.sigmf-meta" << false << "pair.sigmf-data" << "pair.sigmf-data";
    QTest::newRow("the metadata of the open pair") << "pair.sigmf-data" << false << "pair.sigmf-meta" << "pair.sigmf-meta";
    // A bare name given to the SigMF save is expected to gain the .sigmf-data suffix, so "pair"
    // lands on the open pair's data file.
    QTest::newRow("SigMF onto the open pair") << "pair.sigmf-meta" << true << "pair" << "pair.sigmf-data";
    // The pair's metadata name is a link to the recording, so writing that pair would overwrite
    // the recording itself.
    QTest::newRow("SigMF onto a pair whose metadata is the recording")
        << "rec.sgn" << true << "rec.sgn.sigmf-meta" << "rec.sgn";
}

void TestFilesExport::saveOntoAnInputIsRefusedBeforeAnyQuestion()
{
    QFETCH(QString, opened);
    QFETCH(bool, sigmf);
    QFETCH(QString, chosen);
    QFETCH(QString, input);

    QTemporaryDir dir;
    // Minimal SigMF metadata: 16-bit little-endian complex samples at 8000 Hz, with one
    // annotation.
    const QByteArray meta = "{\"global\":{\"core:datatype\":\"ci16_le\",\"core:sample_rate\":8000},"
                            "\"annotations\":[{\"core:sample_start\":10}]}";
    QMap<QString, QByteArray> files{{QStringLiteral("rec.sgn"), rampFile16(1000)},
                                    {QStringLiteral("rec.pos"), QByteArray("100 200 1 marker\n")},
                                    {QStringLiteral("preamble.pre"), rampFile16(16)},
                                    {QStringLiteral("pair.sigmf-data"), rampFile16(500)},
                                    {QStringLiteral("pair.sigmf-meta"), meta}};
    for (auto it = files.begin(); it != files.end(); ++it)
        writeFile(dir, it.key(), it.value());
    // link.sgn points to rec.sgn, so saving onto it would write into the recording.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("rec.sgn")), dir.filePath(QStringLiteral("link.sgn"))));
    // A SigMF pair whose metadata is a link to the recording.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("rec.sgn")), dir.filePath(QStringLiteral("rec.sgn.sigmf-meta"))));

    auto w = makeWindow();
    w->openSignalFile(dir.filePath(opened), 8000);
    // The opened file fixes the block: 1000 samples from rec.sgn, 500 from the pair's data file.
    QCOMPARE(w->currentBlock().size(), opened == QLatin1String("rec.sgn") ? 1000 : 500);
    UserPrompts::setOpenFileHandler([&](QWidget *, const QString &, const QString &, const QString &) {
        return dir.filePath(QStringLiteral("preamble.pre"));
    });
    // Loading the preamble makes it one more input that the save must refuse to overwrite.
    w->form().actionPreamble->trigger();

    MessageBoxLog boxes;
    int questions = 0;
    // Every question is counted and answered yes, so a refusal only passes if it comes before any
    // question is asked.
    UserPrompts::setQuestionHandler([&](QWidget *, const QString &, const QString &) { return ++questions, true; });
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) {
        return dir.filePath(chosen);
    });
    (sigmf ? w->form().actionSaveSigmf : w->form().actionSave)->trigger();

    // Refused at once, naming both files; not a byte of any input changed.
    QCOMPARE(questions, 0);
    QCOMPARE(boxes.shown->size(), 1);
    const ShownBox box = boxes.shown->first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, sigmf ? QStringLiteral("Save Block as SigMF") : QStringLiteral("Save Block"));
    QVERIFY2(box.text.contains(QStringLiteral(" is ")) && box.text.contains(dir.filePath(input)), qPrintable(box.text));
    // For SigMF with a bare chosen name, the name the message must show is chosen + ".sigmf-data";
    // otherwise it is the chosen name as given.
    QVERIFY2(box.text.contains(dir.filePath(sigmf && !chosen.contains(QLatin1String(".sigmf-")) ? chosen + ".sigmf-data" : chosen)),
             qPrintable(box.text));
    // Every input must still hold exactly the bytes it was written with.
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile file(dir.filePath(it.key()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == it.value(), qPrintable(it.key()));
    }
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link.sgn"))).isSymLink());
    // Only the inputs plus the two links may exist, so the refused save created no file. System is
    // included so that links are listed too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), files.size() + 2);
}

void TestFilesExport::replacingAsksFirstNamingEveryFile()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("rec.sgn"), rampFile16(300));
    const QString oldData = writeFile(dir, QStringLiteral("old.sigmf-data"), QByteArray("old data"));
    const QString oldMeta = writeFile(dir, QStringLiteral("old.sigmf-meta"), QByteArray("old meta"));
    auto w = makeWindow();
    w->openSignalFile(path, 8000);
    MessageBoxLog boxes;
    QStringList asked;
    // Read when each question arrives, so flipping it between triggers changes the answer to the
    // next question.
    bool answer = false;
    UserPrompts::setQuestionHandler([&](QWidget *, const QString &title, const QString &text) {
        asked << title + QLatin1Char('|') + text;
        return answer;
    });
    // Choosing the data file of an existing pair means its metadata file would be replaced as
    // well.
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return oldData; });

    // Both files of the pair would be replaced, so the question names both; No keeps both.
    w->form().actionSaveSigmf->trigger();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].startsWith(QStringLiteral("Save Block as SigMF|")) && asked[0].contains(oldData)
                 && asked[0].contains(oldMeta),
             qPrintable(asked[0]));
    QVERIFY(boxes.shown->isEmpty());
    // 8 is the length of "old data", so both old files are untouched.
    QCOMPARE(QFileInfo(oldData).size(), qint64(8));
    QCOMPARE(QFileInfo(oldMeta).size(), qint64(8));
    QCOMPARE(w->feedbackText(), QString());  // nothing saved, nothing said

    // Yes replaces both.
    answer = true;
    w->form().actionSaveSigmf->trigger();
    QCOMPARE(asked.size(), 2);
    QVERIFY(boxes.shown->isEmpty());
    // 300 samples at 4 bytes each now fill the data file, and the metadata file has grown past its
    // old 8 bytes.
    QCOMPARE(QFileInfo(oldData).size(), qint64(300 * 4));
    QVERIFY(QFileInfo(oldMeta).size() > 8);
    // The confirmation names both files of the pair, data first, then metadata.
    QCOMPARE(w->feedbackText(), QStringLiteral("Block of 300 samples saved to %1 and %2").arg(oldData, oldMeta));

    // A name not yet taken is written without a question.
    UserPrompts::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) {
        return dir.filePath(QStringLiteral("new.sgn"));
    });
    w->form().actionSave->trigger();
    // The count is still 2: a name that is not yet taken raises no question.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("new.sgn"))).size(), qint64(300 * 4));
    QCOMPARE(w->feedbackText(), QStringLiteral("Block of 300 samples saved to %1").arg(dir.filePath(QStringLiteral("new.sgn"))));
}

TARVIX_WINDOW_TEST_MAIN(TestFilesExport)
#include "test_files_export.moc"
