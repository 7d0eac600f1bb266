// Links: Qt5::Gui
// The install rules as a packager runs them: `cmake --install` of this build into an empty
// prefix puts both programs, the desktop entry, the recording types and the icon where a Linux
// desktop looks for them, and the entry, the types and the icon name one another.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of key in a desktop entry, empty when the key is missing.
QString entryValue(const QByteArray &entry, const QString &key)
{
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(entry)).captured(1).trimmed();
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programsAreInstalledAndRun();
    void desktopEntryNamesTheTypesAndTheIcon();

private:
    QTemporaryDir prefix;
    QString installed(const QString &relative) const { return prefix.filePath(relative); }
};

void TestInstall::initTestCase()
{
    QVERIFY(prefix.isValid());
    QProcess install;
    install.start(QStringLiteral(TARVIX_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(TARVIX_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAllStandardError().constData());
}

void TestInstall::programsAreInstalledAndRun()
{
    for (const QString &program : {QStringLiteral("bin/tarvix"), QStringLiteral("bin/tarvix-cli")}) {
        const QFileInfo info(installed(program));
        QVERIFY2(info.isFile() && info.isExecutable(), qPrintable(program));
    }
    // The installed command line starts from its new place and answers.
    QProcess cli;
    cli.start(installed(QStringLiteral("bin/tarvix-cli")), {QStringLiteral("info"), QStringLiteral("--help")});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY(cli.readAllStandardOutput().contains("info"));
}

void TestInstall::desktopEntryNamesTheTypesAndTheIcon()
{
    const QByteArray entry = fileText(installed(QStringLiteral("share/applications/tarvix.desktop")));
    QVERIFY(entry.startsWith("[Desktop Entry]"));
    QCOMPARE(entryValue(entry, QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entryValue(entry, QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0), QStringLiteral("tarvix"));

    // Every type the recording types file defines is offered by the entry, so that a file manager
    // lists "Open with Tarvix" for it.
    const QString mimeTypes = entryValue(entry, QStringLiteral("MimeType"));
    QVERIFY(mimeTypes.endsWith(QLatin1Char(';')));
    const QStringList offered = mimeTypes.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QByteArray types = fileText(installed(QStringLiteral("share/mime/packages/tarvix.xml")));
    QVERIFY(types.contains("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"));
    const QRegularExpression defined(QStringLiteral("<mime-type type=\"([^\"]+)\">"));
    QSet<QString> definedTypes;
    for (auto match = defined.globalMatch(QString::fromUtf8(types)); match.hasNext();)
        definedTypes.insert(match.next().captured(1));
    for (const QString &type : {QStringLiteral("application/x-iq-cu8"), QStringLiteral("application/x-iq-cs8"),
                                QStringLiteral("application/x-iq-cs16"), QStringLiteral("application/x-iq-cf32"),
                                QStringLiteral("application/x-sigmf-data")})
        QVERIFY2(definedTypes.contains(type), qPrintable(type));
    for (const QString &type : definedTypes)
        QVERIFY2(offered.contains(type), qPrintable(type));

    // The icon the entry names is in the hicolor theme at its size.
    const QString icon = entryValue(entry, QStringLiteral("Icon"));
    const QImage image(installed(QStringLiteral("share/icons/hicolor/64x64/apps/%1.png").arg(icon)));
    QCOMPARE(image.size(), QSize(64, 64));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
