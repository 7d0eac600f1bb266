// The command line: which file is opened at which rate, and the usage exit of the real
// program when the first argument names nothing.
#include "commandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The exact usage text that usageText() must return. runExpectingUsage expects the program's
// standard output to be this text followed by one more newline.
const char *const ExpectedUsage =
    "Usage summary: infile [fopts]\n"
    "FORMAT OPTIONS (fopts):\n"
    "Input file format options need only be supplied for files that are headerless.\n"
    "-r|--rate RATE           Sample rate of audio\n";

// Looks for the program one directory above the test executable's own directory, and absolutePath
// folds the "..": a test in build/tests resolves to build/tarvix. applicationDirPath needs the
// application object that the test main creates.
QString tarvixBinary()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../tarvix")).absolutePath();
}

} // namespace

// Registers the enum so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestShellCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Absolute path of the recording made in initTestCase. parse swaps it in for every "FILE"
    // entry of a data row.
    QString recording;

private slots:
    // Runs once before all test functions. The recording, the folder and the current directory set
    // here are relied on by parse, relativeNameBecomesAbsolute and the rows that expect Usage for
    // names that do not exist.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        recording = dir.filePath(QStringLiteral("rec.sgn"));
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is never read here: the parse checks compare only action, rate and path, so
        // 4000 zero bytes are enough to make the file exist.
        file.write(QByteArray(4000, '\0'));
        // Gives the "folder" row a directory that exists, to show that an existing directory is
        // opened like a file.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
        // Relative names are taken against the working directory; no file there is called "-r".
        QVERIFY(QDir::setCurrent(dir.path()));
    }

    // In each row, a rate of 0 means no usable rate came from the command line, so the file is
    // opened through the dialog. Any positive rate is taken as given.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the program; "FILE" is the recording
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<int>("rate");

        using A = CommandLine::Action;
        const A Open = CommandLine::Open;
        // An empty command line gives Nothing, which differs from the Usage that a bad first
        // argument gives.
        QTest::newRow("no argument") << QStringList{} << A(CommandLine::Nothing) << 0;
        QTest::newRow("file alone: dialog") << QStringList{"FILE"} << Open << 0;
        // A bare number after the file is not a rate: without -r or --rate the expected rate stays
        // 0.
        QTest::newRow("file and a number: dialog, number ignored") << QStringList{"FILE", "48000"} << Open << 0;
        QTest::newRow("file and -r alone: dialog") << QStringList{"FILE", "-r"} << Open << 0;
        QTest::newRow("-r 48000") << QStringList{"FILE", "-r", "48000"} << Open << 48000;
        QTest::newRow("--rate 48000") << QStringList{"FILE", "--rate", "48000"} << Open << 48000;
        // With two extra words after the file and no option, the expected rate is 8000. The single
        // extra argument in the rows above expects 0.
        QTest::newRow("two words, no option: 8000") << QStringList{"FILE", "some", "words"} << Open << 8000;
        QTest::newRow("option names are case-sensitive") << QStringList{"FILE", "-R", "48000"} << Open << 8000;
        // --rate takes precedence over -r, and the next row shows this holds in either order.
        QTest::newRow("--rate wins over -r") << QStringList{"FILE", "-r", "44100", "--rate", "48000"} << Open << 48000;
        QTest::newRow("--rate wins, whatever the order")
            << QStringList{"FILE", "--rate", "48000", "-r", "44100"} << Open << 48000;
        // Any value that does not parse spoils the result, even when the other option holds a
        // valid number.
        QTest::newRow("bad -r value spoils a good --rate")
            << QStringList{"FILE", "-r", "fast", "--rate", "48000"} << Open << 0;
        QTest::newRow("bad --rate value") << QStringList{"FILE", "--rate", "fast", "-r", "48000"} << Open << 0;
        // An option with no value at the end gives 0, although the earlier -r 48000 is valid.
        QTest::newRow("--rate without value at the end")
            << QStringList{"FILE", "-r", "48000", "--rate"} << Open << 0;
        QTest::newRow("-r without value at the end") << QStringList{"FILE", "x", "-r"} << Open << 0;
        // Of two -r options, the first one counts.
        QTest::newRow("first -r counts") << QStringList{"FILE", "-r", "44100", "-r", "48000"} << Open << 44100;
        QTest::newRow("extra argument after the rate") << QStringList{"FILE", "-r", "48000", "x"} << Open << 48000;
        // Blanks around the number and a leading plus sign are accepted, so " +48000 " reads as
        // 48000.
        QTest::newRow("blanks and sign around the number")
            << QStringList{"FILE", "-r", " +48000 "} << Open << 48000;
        // The bounds of a signed 32-bit int: 2147483647 is accepted, and one more, in the next
        // row, gives 0.
        QTest::newRow("largest 32-bit rate") << QStringList{"FILE", "-r", "2147483647"} << Open << 2147483647;
        QTest::newRow("beyond 32 bits: dialog") << QStringList{"FILE", "-r", "2147483648"} << Open << 0;
        QTest::newRow("decimal point: dialog") << QStringList{"FILE", "-r", "48000.5"} << Open << 0;
        // "0x10" does not parse as base 10, so it gives 0, not 16.
        QTest::newRow("hexadecimal is not base 10") << QStringList{"FILE", "-r", "0x10"} << Open << 0;
        // Every view divides by the rate; 0 or less from the command line means "ask".
        QTest::newRow("-r 0: dialog") << QStringList{"FILE", "-r", "0"} << Open << 0;
        // Negative values join zero in giving 0 (the dialog).
        QTest::newRow("negative -r: dialog") << QStringList{"FILE", "-r", "-48000"} << Open << 0;
        QTest::newRow("negative --rate: dialog") << QStringList{"FILE", "--rate", "-1"} << Open << 0;
        QTest::newRow("a folder exists, so it is opened") << QStringList{"folder", "-r", "8000"} << Open << 8000;
        // A first argument that names nothing gives Usage with rate 0, even when a valid rate
        // follows.
        QTest::newRow("missing file: usage") << QStringList{"missing.sgn"} << A(CommandLine::Usage) << 0;
        QTest::newRow("missing file with a rate: usage")
            << QStringList{"missing.sgn", "-r", "48000"} << A(CommandLine::Usage) << 0;
        // The file must come first. "-r" is taken as the file name, and no such file exists in the
        // working directory.
        QTest::newRow("option before the file: usage")
            << QStringList{"-r", "48000", "FILE"} << A(CommandLine::Usage) << 0;
        // An empty first argument gives Usage, like a missing file.
        QTest::newRow("empty first argument: usage") << QStringList{""} << A(CommandLine::Usage) << 0;
        // Both help spellings give Usage, even when a file that exists follows, as the -h row
        // shows.
        QTest::newRow("--help: usage") << QStringList{"--help"} << A(CommandLine::Usage) << 0;
        QTest::newRow("-h: usage") << QStringList{"-h"} << A(CommandLine::Usage) << 0;
        QTest::newRow("-h before a file: usage") << QStringList{"-h", "FILE"} << A(CommandLine::Usage) << 0;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(int, rate);
        // The program name sits at index 0, as in argv, so the parser sees the row's arguments
        // from index 1 on.
        QStringList all{QStringLiteral("tarvix")};
        for (const QString &a : arguments)
            all << (a == QLatin1String("FILE") ? recording : a);

        // The expected path for Open is the first argument made absolute against the temporary
        // directory. A "FILE" row maps to rec.sgn because the recording lives there. Every other
        // action must leave filePath empty.
        const CommandLine result = parseCommandLine(all);
        QCOMPARE(int(result.action), int(action));
        QCOMPARE(result.rate, rate);
        if (action == CommandLine::Open)
            QCOMPARE(result.filePath, QDir(dir.path()).absoluteFilePath(arguments.first()
                                                                       == QLatin1String("FILE")
                                                                           ? QStringLiteral("rec.sgn")
                                                                           : arguments.first()));
        else
            QVERIFY(result.filePath.isEmpty());
    }

    // "rec.sgn" is resolved against the current directory that initTestCase set, and the result
    // must equal the recording's absolute path.
    void relativeNameBecomesAbsolute()
    {
        const CommandLine result = parseCommandLine({"tarvix", "rec.sgn", "-r", "48000"});
        QCOMPARE(int(result.action), int(CommandLine::Open));
        QVERIFY(QDir::isAbsolutePath(result.filePath));
        QCOMPARE(result.filePath, QFileInfo(recording).absoluteFilePath());
    }

    void usageTextIsExact()
    {
        QCOMPARE(usageText(), QString::fromLatin1(ExpectedUsage));
    }

    // The real program: usage on standard output, an empty line after it, status 0, and no
    // window (a shown window would run its event loop until the timeout).
    void programPrintsUsageAndEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("missing file") << QStringList{"missing.sgn"};
        QTest::newRow("missing file, -r 48000") << QStringList{"missing.sgn", "-r", "48000"};
        // The file exists in the working directory here, yet putting the option first still gives
        // usage.
        QTest::newRow("option first") << QStringList{"-r", "48000", "rec.sgn"};
    }

    // The offscreen platform lets the program start without a display. If it showed its window
    // anyway, the 60-second wait in runExpectingUsage would fail.
    void programPrintsUsageAndEnds()
    {
        QFETCH(QStringList, arguments);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        runExpectingUsage(arguments, env);
    }

    // Asked for, the usage needs no display: with no platform to show a window on, the program
    // still answers and ends with status 0.
    void helpNeedsNoDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("-h") << QStringList{"-h"};
        QTest::newRow("-h and more") << QStringList{"-h", "rec.sgn", "-r", "48000"};
    }

    void helpNeedsNoDisplay()
    {
        QFETCH(QStringList, arguments);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the platform choice, Wayland display and X display all removed or emptied, opening
        // any window would fail. The program must therefore print the usage before it needs a
        // display.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), QString());
        runExpectingUsage(arguments, env);
    }

private:
    // Skips when the program is not built. It runs the program in the temporary directory so that
    // "rec.sgn" names the recording. It then requires a normal exit, status 0, and the usage text
    // plus a newline on standard output.
    void runExpectingUsage(const QStringList &arguments, const QProcessEnvironment &env)
    {
        if (!QFileInfo::exists(tarvixBinary()))
            QSKIP("tarvix is not built beside the tests");
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.setProcessEnvironment(env);
        process.start(tarvixBinary(), arguments);
        QVERIFY(process.waitForStarted());
        // Waits up to 60000 ms. On timeout it kills the process and waits again so that no process
        // is left behind before the test fails.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            QFAIL("tarvix did not end: it showed its window instead of the usage text");
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()),
                 QString::fromLatin1(ExpectedUsage) + QLatin1Char('\n'));
    }
};

// Only a QCoreApplication is created, which is enough for parsing and for starting processes.
QTEST_GUILESS_MAIN(TestShellCommandLine)
#include "test_shell_commandline.moc"
