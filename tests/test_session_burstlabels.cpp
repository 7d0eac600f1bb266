// Labels given to kinds and single bursts, and files of kind labels.
#include "burstlabels.h"
#include "kindlabelsfile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSessionBurstLabels : public QObject
{
    Q_OBJECT

private slots:
    void aKindLabelsAllItsBursts();
    void aSingleBurstIsRelabelledOrCleared();
    void emptyLabelsAreRefused_data();
    void emptyLabelsAreRefused();
    void labelFiles_data();
    void labelFiles();
    void labelFilesAreRegularAndSmall();
};

void TestSessionBurstLabels::aKindLabelsAllItsBursts()
{
    // Each entry is the kind of one burst, so kind 1 covers bursts 1, 2 and 4, kind 2 covers
    // bursts 0 and 5, and kind 3 covers burst 3 alone.
    BurstLabels labels({2, 1, 1, 3, 1, 2});
    // The label is stored trimmed: "  door bell " becomes "door bell" on every burst of kind 1,
    // while bursts of other kinds stay empty.
    QVERIFY(labels.labelKind(1, QStringLiteral("  door bell ")));
    QCOMPARE(labels.labels(), (QVector<QString>{QString(), QStringLiteral("door bell"), QStringLiteral("door bell"), QString(),
                                                QStringLiteral("door bell"), QString()}));
    // Quotes, commas and non-ASCII characters are kept exactly as given.
    QVERIFY(labels.labelKind(2, QStringLiteral("remote \"X10\", ⚡")));
    QCOMPARE(labels.labelOf(5), QStringLiteral("remote \"X10\", ⚡"));
    // Labelling a kind again labels every burst of it, a single burst relabelled before too.
    QVERIFY(labels.labelBurst(1, QStringLiteral("odd one")));
    QVERIFY(labels.labelKind(1, QStringLiteral("bell")));
    QCOMPARE(labels.labelOf(1), QStringLiteral("bell"));
    QString reason;
    // No burst has kind 4, so the call fails and its reason names the kind.
    QVERIFY(!labels.labelKind(4, QStringLiteral("none"), &reason));
    QVERIFY(reason.contains(QStringLiteral("kind 4")));
    // The failed call left burst 3, of kind 3, without a label.
    QCOMPARE(labels.labelOf(3), QString());
}

void TestSessionBurstLabels::aSingleBurstIsRelabelledOrCleared()
{
    BurstLabels labels({1, 1, 1});
    QVERIFY(labels.labelKind(1, QStringLiteral("meter")));
    QVERIFY(labels.labelBurst(2, QStringLiteral("meter, cut")));
    // Clearing burst 0 touches only that burst, so burst 1 keeps the kind's label and burst 2
    // keeps its own.
    labels.removeLabel(0);
    QCOMPARE(labels.labels(), (QVector<QString>{QString(), QStringLiteral("meter"), QStringLiteral("meter, cut")}));
    // Relabelling a single burst does not change its kind.
    QCOMPARE(labels.kindOf(2), 1);
    QString reason;
    // With three bursts the valid indexes are 0 to 2, so both 3 and -1 are refused.
    QVERIFY(!labels.labelBurst(3, QStringLiteral("x"), &reason));
    QVERIFY(!labels.labelBurst(-1, QStringLiteral("x"), &reason));
    labels.removeLabel(7);  // nothing there: nothing happens
    // Clearing a label never changes the number of bursts.
    QCOMPARE(labels.count(), 3);
}

void TestSessionBurstLabels::emptyLabelsAreRefused_data()
{
    QTest::addColumn<QString>("label");
    // Every row is a label that trims to nothing.
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("   ");
    QTest::newRow("tab and line end") << QStringLiteral("\t\n");
}

void TestSessionBurstLabels::emptyLabelsAreRefused()
{
    QFETCH(QString, label);
    BurstLabels labels({1, 2});
    QVERIFY(labels.labelKind(1, QStringLiteral("kept")));
    QString reason;
    // The refused label must leave the earlier "kept" in place, as the check at the end shows.
    QVERIFY(!labels.labelKind(1, label, &reason));
    QVERIFY(reason.contains(QStringLiteral("label")));
    reason.clear();
    QVERIFY(!labels.labelBurst(0, label, &reason));
    QVERIFY(!reason.isEmpty());
    QCOMPARE(labels.labelOf(0), QStringLiteral("kept"));
}

void TestSessionBurstLabels::labelFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("labels");  // kind=label;... or the error's words
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << QByteArray("1,door bell\n2,remote\n") << QStringLiteral("1=door bell;2=remote") << true;
    QTest::newRow("comments, blanks, CR LF, no last line end")
        << QByteArray("# kinds\r\n\r\n 3 , meter, gas \r\n1,bell") << QStringLiteral("1=bell;3=meter, gas") << true;
    // Inside quotes, a doubled quote stands for one quote and a comma is part of the label.
    QTest::newRow("quoted") << QByteArray("2,\"say \"\"hi\"\", ok\"\n") << QStringLiteral("2=say \"hi\", ok") << true;
    QTest::newRow("twice: the last") << QByteArray("1,a\n1,b\n") << QStringLiteral("1=b") << true;
    QTest::newRow("any characters") << QByteArray("4,\xe2\x9a\xa1 ; / \\ \x01\n") << QStringLiteral("4=⚡ ; / \\ \x01") << true;
    QTest::newRow("empty label") << QByteArray("1,a\n2,  \n") << QStringLiteral("line 2: a label needs") << false;
    QTest::newRow("no comma") << QByteArray("1 door bell\n") << QStringLiteral("line 1: no comma") << false;
    QTest::newRow("kind 0") << QByteArray("\n0,x\n") << QStringLiteral("line 2: \"0\" is no kind") << false;
    QTest::newRow("kind word") << QByteArray("one,x\n") << QStringLiteral("line 1: \"one\" is no kind") << false;
    QTest::newRow("open quote") << QByteArray("1,\"x\n") << QStringLiteral("line 1: the quoted label does not close") << false;
}

void TestSessionBurstLabels::labelFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, labels);
    QFETCH(bool, ok);
    QMap<int, QString> read;
    // Entry 9 shows what happens to earlier contents: a failure must leave it as it was, and no
    // success row expects it, so a successful parse replaces the map's contents.
    read.insert(9, QStringLiteral("before"));
    QString reason;
    QCOMPARE(parseKindLabels(content, read, &reason), ok);
    if (!ok) {
        // Only the start of the reason is fixed, so rows give just its first words.
        QVERIFY2(reason.startsWith(labels), qPrintable(reason));
        QCOMPARE(read.value(9), QStringLiteral("before"));  // untouched on failure
        return;
    }
    QStringList pairs;
    // QMap iterates in ascending key order, so the joined pairs are sorted by kind.
    for (auto it = read.constBegin(); it != read.constEnd(); ++it)
        pairs << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    QCOMPARE(pairs.join(QLatin1Char(';')), labels);
}

void TestSessionBurstLabels::labelFilesAreRegularAndSmall()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("labels.csv"));
    QFile file(good);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The second line has no label, so the whole read fails.
    file.write("1,bell\n2,\n");
    file.close();
    QMap<int, QString> labels;
    QString reason;
    QVERIFY(!readKindLabels(good, labels, &reason));
    // File errors are the parser's reason prefixed with the path and ": ".
    QCOMPARE(reason, good + QStringLiteral(": line 2: a label needs at least one character other than a space"));
    // A directory is refused, and its reason also starts with its path.
    QVERIFY(!readKindLabels(dir.path(), labels, &reason));
    QVERIFY2(reason.startsWith(dir.path() + QStringLiteral(": ")), qPrintable(reason));
    // A device file is refused as well.
    QVERIFY(!readKindLabels(QStringLiteral("/dev/zero"), labels, &reason));
    QVERIFY(reason.startsWith(QStringLiteral("/dev/zero: ")));
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    QFile large(big);
    QVERIFY(large.open(QIODevice::WriteOnly));
    // One byte over the limit, filled with zero bytes by the resize, is enough to be refused for
    // size before any parsing.
    QVERIFY(large.resize(maxKindLabelsBytes + 1));
    large.close();
    QVERIFY(!readKindLabels(big, labels, &reason));
    QVERIFY(reason.contains(QStringLiteral("larger than")));
    // After the same path is rewritten with a valid line, the read succeeds and fills the map.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("2,remote\n");
    file.close();
    QVERIFY(readKindLabels(good, labels, &reason));
    QCOMPARE(labels.value(2), QStringLiteral("remote"));
}

QTEST_GUILESS_MAIN(TestSessionBurstLabels)
#include "test_session_burstlabels.moc"
