// Deleting marker lines from a real marker file: exactly the matching lines go, every other byte
// stays, and the file is replaced in one step so that a failed write leaves it whole.
#include "markerdeletion.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using PositionList = QList<qint64>;
// Writes each case's bytes into a temporary marker file, runs deleteMarkerLines on what it reads
// back, then stores the result with replaceFileContent and checks both the bytes and the folder.
// The data-driven slot pairs a byte string and a list of positions with the expected bytes. The
// other slots check that replacement keeps the permission bits, that a write failing under a
// file-size limit leaves the old file and no second file, and that a read-only file is refused.
// Q_DECLARE_METATYPE lets QList<qint64> serve as a QTest column type.
Q_DECLARE_METATYPE(PositionList)

class TestMarkersDeletion : public QObject
{
    Q_OBJECT

private slots:
    void deleteLines_data();
    void deleteLines();
    void keepsPermissions();
    void failedWriteLeavesFileWhole();
    void writeProtectedFileStays();

private:
    QByteArray readFile(const QString &path);
    void writeFile(const QString &path, const QByteArray &bytes);
};

// Returns a placeholder rather than failing, so an unreadable file shows up as a mismatch in the
// QCOMPARE that uses the result.
QByteArray TestMarkersDeletion::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void TestMarkersDeletion::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failing check here returns from this helper only; the calling slot goes on with whatever
    // the file then holds.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void TestMarkersDeletion::deleteLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<PositionList>("positions");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("middle line") << QByteArray("100 red A\n500 red B\n900 red C\n") << PositionList{500}
                                 << QByteArray("100 red A\n900 red C\n");
    // A line is a marker only when its first byte starts the number, so ' 500 red' stays while
    // '500 blue' goes.
    QTest::newRow("leading blank is no marker")
        << QByteArray(" 500 red\n500 blue\n") << PositionList{500} << QByteArray(" 500 red\n");
    QTest::newRow("extra fields") << QByteArray("500 red Burst extra\n600\n") << PositionList{500}
                                  << QByteArray("600\n");
    // Positions must fit a 32-bit int: 2147483648 is one past the maximum and stays although it is
    // in the set, while -2147483648 is the minimum and goes.
    QTest::newRow("2147483648 is no marker")
        << QByteArray("2147483648\n-2147483648 red\n") << PositionList{2147483648LL, -2147483648LL}
        << QByteArray("2147483648\n");
    QTest::newRow("empty third field") << QByteArray("1\n500 red \n2\n") << PositionList{500}
                                       << QByteArray("1\n2\n");
    // Every line with a matching position goes, whatever its colour or label, and '+500' counts as
    // 500; the final '500' has no line feed, so removing it also takes the '\n' before it, leaving
    // '600\n700'.
    QTest::newRow("position on several lines")
        << QByteArray("500 red A\n600\n500 blue B\n+500\n700\n500") << PositionList{500}
        << QByteArray("600\n700");
    // Positions form a set: 500 given twice deletes its line once, and 3 matches nothing and
    // changes nothing.
    QTest::newRow("a line matching twice goes once")
        << QByteArray("1\n500\n2\n") << PositionList{500, 500, 3} << QByteArray("1\n2\n");
    QTest::newRow("only line") << QByteArray("500 red Burst\n") << PositionList{500} << QByteArray();
    QTest::newRow("only line without line feed") << QByteArray("500") << PositionList{500} << QByteArray();
    QTest::newRow("last line without line feed takes the one before")
        << QByteArray("100\n200\n500 red") << PositionList{500} << QByteArray("100\n200");
    // Both trailing 500 lines go; the last one lacks a line feed, so the '\n' after '100' goes
    // with it and the file ends without a line end.
    QTest::newRow("last two lines") << QByteArray("100\n500\n500") << PositionList{500} << QByteArray("100");
    QTest::newRow("first line, last without line feed")
        << QByteArray("500\n100") << PositionList{500} << QByteArray("100");
    QTest::newRow("CR LF middle") << QByteArray("100\r\n500 red\r\n600\r\n") << PositionList{500}
                                  << QByteArray("100\r\n600\r\n");
    QTest::newRow("CR LF last line without line end")
        << QByteArray("100\r\n200\r\n500") << PositionList{500} << QByteArray("100\r\n200");
    // Each kept line keeps its own ending; a lone CR is no line end, so '3\r' is one unterminated
    // last line and stays byte for byte.
    QTest::newRow("mixed line ends stay as they were")
        << QByteArray("1\r\n500\n2\n500\r\n3\r") << PositionList{500} << QByteArray("1\r\n2\n3\r");
    // Lines that are not markers, blank ones, a lone CR LF, text and undecodable bytes alike, are
    // copied through unchanged.
    QTest::newRow("blank and invalid lines stay")
        << QByteArray("\n500\n\nabc\n\r\n#ff0000\n") << PositionList{500}
        << QByteArray("\n\nabc\n\r\n#ff0000\n");
    QTest::newRow("undecodable bytes stay")
        << QByteArray("\xff\xfe junk\n500\n\xc3(\n") << PositionList{500} << QByteArray("\xff\xfe junk\n\xc3(\n");
    QTest::newRow("several positions") << QByteArray("100\n200\n300\n400\n") << PositionList{100, 300}
                                       << QByteArray("200\n400\n");
    QTest::newRow("negative position") << QByteArray("-5 red\n5\n") << PositionList{-5} << QByteArray("5\n");
    QTest::newRow("tab separated") << QByteArray("500\tred\tB\n6\n") << PositionList{500} << QByteArray("6\n");
    QTest::newRow("no match leaves everything")
        << QByteArray("100 red\n200") << PositionList{300} << QByteArray("100 red\n200");
}

void TestMarkersDeletion::deleteLines()
{
    QFETCH(QByteArray, before);
    QFETCH(PositionList, positions);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rec.pos"));
    writeFile(path, before);

    // Duplicate positions in the row collapse here, as the deletion takes a QSet.
    const QSet<qint64> toDelete(positions.cbegin(), positions.cend());
    // Deletion works on bytes alone; replaceFileContent then writes them, and both the returned
    // bytes and the file on disk must equal the expected result.
    const QByteArray remaining = deleteMarkerLines(readFile(path), toDelete);
    QCOMPARE(remaining, after);
    QVERIFY(replaceFileContent(path, remaining));
    QCOMPARE(readFile(path), after);
    // Nothing but the replaced file is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rec.pos")});
}

void TestMarkersDeletion::keepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.pos"));
    writeFile(path, "1\n2\n");
    // Owner read and write plus group read, so the comparison below shows the replaced file
    // carries the old file's bits.
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));
    QVERIFY(replaceFileContent(path, "2\n"));
    QCOMPARE(readFile(path), QByteArray("2\n"));
    // QFile's User flags describe the current user's access rather than stored mode bits, so they
    // are masked off before comparing with the owner and group bits set above.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             permissions);
}

void TestMarkersDeletion::failedWriteLeavesFileWhole()
{
    // A file size limit makes the write fail the way a full disk does, also for root.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.pos"));
    const QByteArray before = "100 red\n200 blue\n";
    writeFile(path, before);

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
    // makes the write return an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit drops, to 4 bytes, below the length of the new content, so the saved
    // limit can be restored afterwards.
    limited.rlim_cur = 4;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString reason;
    const bool replaced = replaceFileContent(path, "100 red and a longer line than four bytes\n", &reason);
    // Limit and handler are restored before any check, since a failing check returns from the slot
    // and would leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!replaced);
    QVERIFY(!reason.isEmpty());
    // The old bytes must be intact and no partly written file may remain beside them.
    QCOMPARE(readFile(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rec.pos")});
}

void TestMarkersDeletion::writeProtectedFileStays()
{
    if (geteuid() == 0)
        QSKIP("root may write any file; the protection cannot be observed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.pos"));
    writeFile(path, "1\n2\n");
    // The file becomes read-only while the folder stays writable; replaceFileContent must still
    // report failure and leave the content as it was.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    QVERIFY(!replaceFileContent(path, "2\n"));
    QCOMPARE(readFile(path), QByteArray("1\n2\n"));
}

QTEST_GUILESS_MAIN(TestMarkersDeletion)
#include "test_markers_deletion.moc"
