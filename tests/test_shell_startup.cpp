// Start-up with a real command line. The test starts its own binary again as a child that
// builds the main window from the child's arguments, answers the format dialog with Cancel
// through the prompt seam, and reports what the window did; the parent checks the reports.
#include "drawformatasdialog.h"
#include "filenamecodec.h"
#include "mainwindow.h"
#include "userprompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char *const ChildVariable = "TARVIX_STARTUP_CHILD";

void report(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Runs in the child: the window's constructor sees this process's arguments.
int runChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    useLosslessFileNames();  // as the program's main does
    QCoreApplication::setOrganizationName(QStringLiteral("Ostven"));
    QStandardPaths::setTestModeEnabled(true);
    UserPrompts::setExecHandler([](QDialog *dialog) {
        const auto *rate = dialog->findChild<QLineEdit *>(QStringLiteral("sampleRateLineEdit"));
        // Asked from inside the constructor: the window's own dialog, before the window shows.
        const QWidget *owner = dialog->parentWidget();
        report(QStringLiteral("ASKED %1 by %2 shown %3")
                   .arg(rate ? rate->text() : QStringLiteral("?"))
                   .arg(owner ? owner->objectName() : QStringLiteral("nobody"))
                   .arg(owner && owner->isVisible()));
        return int(QDialog::Rejected);
    });
    MainWindow window;
    const Ui_MainWindow &ui = window.form();
    report(QStringLiteral("FILE %1").arg(window.currentFilePath().isEmpty() ? QStringLiteral("-")
                                                                             : window.currentFilePath()));
    report(QStringLiteral("RATE %1").arg(window.currentSampleRate()));
    report(QStringLiteral("FRAMES %1 %2").arg(ui.blockFrame->isEnabled()).arg(ui.frameCFreq->isEnabled()));
    return 0;
}

} // namespace

class TestShellStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString recording;

    QStringList runChildWith(const QStringList &arguments, int *exitCode)
    {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), arguments);
        if (!process.waitForStarted() || !process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            *exitCode = -1;
            return {};
        }
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        recording = QDir(dir.path()).absoluteFilePath(QStringLiteral("rec.sgn"));
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(400000, '\0'));
    }

    void noArgumentStartsEmpty()
    {
        int exitCode = 0;
        const QStringList lines = runChildWith({}, &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(lines, (QStringList{"FILE -", QStringLiteral("RATE %1").arg(11025), "FRAMES 0 0"}));
    }

    void missingFileEndsWithUsageBeforeAnyWindow()
    {
        int exitCode = -1;
        const QStringList lines = runChildWith({"missing.sgn", "-r", "48000"}, &exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QStringLiteral("Usage summary: infile [fopts]"));
        QVERIFY(!lines.join('\n').contains(QStringLiteral("FILE ")));
    }

    // A name that is not UTF-8 (bytes 0xff 0xfe) opens by its bytes, as any other.
    void nameThatIsNoUtf8Opens()
    {
        const QByteArray bytes = QFile::encodeName(dir.path()) + "/r\xff\xfe.sgn";
        const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray samples(4000, '\1');
        QCOMPARE(::write(fd, samples.constData(), size_t(samples.size())), ssize_t(samples.size()));
        ::close(fd);
        const QString name = QFile::decodeName(bytes);
        int exitCode = -1;
        const QStringList lines = runChildWith({name, "-r", "48000"}, &exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY2(lines.contains(QStringLiteral("FILE ") + name), qPrintable(lines.join(" | ")));
        QVERIFY(lines.contains(QStringLiteral("FRAMES 1 1")));
    }

    // A rate on the command line opens the file at once; without a usable one the format
    // dialog asks (here: is cancelled, so nothing is open).
    void commandLineReachesTheOpenOperation_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("rate");
        QTest::newRow("-r 48000") << QStringList{"rec.sgn", "-r", "48000"} << false << 48000;
        QTest::newRow("--rate 96000") << QStringList{"rec.sgn", "--rate", "96000"} << false << 96000;
        QTest::newRow("two words: 8000") << QStringList{"rec.sgn", "a", "b"} << false << 8000;
        QTest::newRow("file alone") << QStringList{"rec.sgn"} << true << 0;
        QTest::newRow("-r 0") << QStringList{"rec.sgn", "-r", "0"} << true << 0;
        QTest::newRow("negative rate") << QStringList{"rec.sgn", "-r", "-48000"} << true << 0;
    }

    void commandLineReachesTheOpenOperation()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, asked);
        QFETCH(int, rate);
        int exitCode = -1;
        const QStringList lines = runChildWith(arguments, &exitCode);
        QCOMPARE(exitCode, 0);
        const bool dialogAsked = !lines.isEmpty() && lines.first().startsWith(QStringLiteral("ASKED "));
        QCOMPARE(dialogAsked, asked);
        if (asked) {
            // The dialog offers the window's rate (the default, no settings yet).
            QCOMPARE(lines.first(), QStringLiteral("ASKED 11025 by MainWindow shown 0"));
            // Cancelled: no file, the controls stay off.
            QVERIFY(lines.contains(QStringLiteral("FILE -")));
            QVERIFY(lines.contains(QStringLiteral("FRAMES 0 0")));
        } else {
            QVERIFY2(lines.contains(QStringLiteral("FILE ") + recording), qPrintable(lines.join(" | ")));
            QVERIFY2(lines.contains(QStringLiteral("RATE %1").arg(rate)), qPrintable(lines.join(" | ")));
            QVERIFY(lines.contains(QStringLiteral("FRAMES 1 1")));
        }
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return runChild(argc, argv);
    int appArgc = 1;
    QApplication app(appArgc, argv);
    useLosslessFileNames();  // the arguments given to the child keep their bytes
    TestShellStartup tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_shell_startup.moc"
