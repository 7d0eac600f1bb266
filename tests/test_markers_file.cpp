// Marker lines and marker files as the display reads them: the fields of one line, the file
// beside a recording, and the colour groups of a whole file.
#include "markerfile.h"
#include "markerline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks parseMarkerLine field by field over a table of lines, the defaults of MarkerRecord, how
// markerFilePathFor swaps a recording's suffix for '.pos', and how parseMarkerFile turns a whole
// text into markers plus per-colour label and visibility maps. splitMarkerFileLines is checked for
// its byte offsets, and readMarkerFile for a missing file and for a file beginning with a UTF-8
// byte-order mark. Q_DECLARE_METATYPE lets QRgb be named as a QTest column type.
Q_DECLARE_METATYPE(QRgb)

class TestMarkersFile : public QObject
{
    Q_OBJECT

private slots:
    void parseLine_data();
    void parseLine();
    void defaultRecord();
    void filePath_data();
    void filePath();
    void fileGroups();
    void fileLineEnds();
    void readRealFile();
};

namespace {
// Opaque ARGB values; Yellow is what a line gets when its colour field is missing or cannot be
// read.
const QRgb Yellow = 0xFFFFFF00;
const QRgb Red = 0xFFFF0000;
const QRgb Blue = 0xFF0000FF;
}

void TestMarkersFile::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("position");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<QString>("label");

    // Label for a line with no third field; an empty third field, as in '500 red ', gives an empty
    // label instead.
    const QString dflt = QStringLiteral("Marker");
    QTest::newRow("full line") << "120000 #ff0000 Burst" << true << 120000 << Red << "Burst";
    // Rows marked invalid fill the remaining columns only to complete the row; parseLine returns
    // before fetching them.
    QTest::newRow("leading blank") << " 500 red" << false << 0 << Yellow << dflt;
    QTest::newRow("leading tab") << "\t500" << false << 0 << Yellow << dflt;
    QTest::newRow("extra field ignored") << "500 red Burst extra" << true << 500 << Red << "Burst";
    QTest::newRow("position only") << "500" << true << 500 << Yellow << dflt;
    QTest::newRow("empty second field") << "500 " << true << 500 << Yellow << dflt;
    QTest::newRow("empty third field") << "500 red " << true << 500 << Red << "";
    QTest::newRow("run of mixed blanks") << "500 \t  blue\t\tB" << true << 500 << Blue << "B";
    // 2147483648 and -2147483649 fall just outside the int range, and the whole line is rejected
    // rather than clamped.
    QTest::newRow("2^31 does not fit") << "2147483648" << false << 0 << Yellow << dflt;
    QTest::newRow("int max") << "2147483647 red" << true << 2147483647 << Red << dflt;
    // Written as -2147483647 - 1 so that the minimum is formed without negating 2147483648, which
    // is not an int literal.
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483647 - 1) << Yellow << dflt;
    QTest::newRow("below int min") << "-2147483649" << false << 0 << Yellow << dflt;
    QTest::newRow("plus sign") << "+7 red" << true << 7 << Red << dflt;
    // Only an optional sign and decimal digits form a position; hex, exponent, grouping and
    // fraction forms reject the line.
    QTest::newRow("hexadecimal is no position") << "0x10" << false << 0 << Yellow << dflt;
    QTest::newRow("exponent is no position") << "1e3" << false << 0 << Yellow << dflt;
    QTest::newRow("grouping is no position") << "1,000" << false << 0 << Yellow << dflt;
    QTest::newRow("fraction is no position") << "10.5" << false << 0 << Yellow << dflt;
    QTest::newRow("empty line") << "" << false << 0 << Yellow << dflt;
    QTest::newRow("word") << "Burst 500" << false << 0 << Yellow << dflt;
    // An unreadable colour falls back to yellow while the line stays valid and keeps its label.
    QTest::newRow("unknown colour") << "500 nosuchcolour L" << true << 500 << Yellow << "L";
    QTest::newRow("#rgb") << "1 #00f" << true << 1 << Blue << dflt;
    // The alpha byte 0x80 is dropped and the stored colour is opaque red.
    QTest::newRow("#aarrggbb made opaque") << "1 #80ff0000" << true << 1 << Red << dflt;
    // Three digits per channel: fff, 000, 000 give red, as the twelve-digit row gives blue from
    // ffff in its last channel.
    QTest::newRow("#rrrgggbbb") << "1 #fff000000" << true << 1 << Red << dflt;
    QTest::newRow("#rrrrggggbbbb") << "1 #00000000ffff" << true << 1 << Blue << dflt;
    QTest::newRow("transparent made opaque black") << "1 transparent" << true << 1 << QRgb(0xFF000000) << dflt;
    QTest::newRow("bad hex") << "1 #ff00zz" << true << 1 << Yellow << dflt;
    QTest::newRow("svg keyword") << "1 steelblue S" << true << 1 << QColor(QStringLiteral("steelblue")).rgb() << "S";
}

void TestMarkersFile::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    const std::optional<MarkerRecord> record = parseMarkerLine(line);
    QCOMPARE(record.has_value(), valid);
    if (!valid)
        return;
    QFETCH(int, position);
    QFETCH(QRgb, color);
    QFETCH(QString, label);
    QCOMPARE(record->position, position);
    // Colours are compared as hex strings so that a failure prints readable ARGB values.
    QCOMPARE(QString::number(record->color, 16), QString::number(color, 16));
    QCOMPARE(record->label, label);
}

void TestMarkersFile::defaultRecord()
{
    const MarkerRecord record;
    QCOMPARE(record.position, 0);
    QCOMPARE(record.color, Yellow);
    QCOMPARE(record.label, QStringLiteral("Marker"));
}

void TestMarkersFile::filePath_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("marker");
    QTest::newRow("one suffix") << "/data/rec.sgn" << "/data/rec.pos";
    QTest::newRow("up to the last dot") << "/data/rec.2024.iq" << "/data/rec.2024.pos";
    QTest::newRow("no dot") << "/data/rec" << "/data/rec.pos";
    QTest::newRow("dot in the folder only") << "/data.d/rec" << "/data.d/rec.pos";
    QTest::newRow("trailing dot") << "/data/rec." << "/data/rec.pos";
    QTest::newRow("hidden name") << "/data/.sgn" << "/data/.pos";
}

void TestMarkersFile::filePath()
{
    QFETCH(QString, signal);
    QFETCH(QString, marker);
    QCOMPARE(markerFilePathFor(signal), marker);
}

void TestMarkersFile::fileGroups()
{
    const QByteArray text = "100 red Alpha\n"
                            " 150 red Skipped\n"
                            "200 blue First\n"
                            "300 #ff0000 Beta\n"
                            "garbage\n"
                            "\n"
                            "400\n"
                            "500 blue\n";
    // Expected keys below are in ascending ARGB order, as QMap yields them: 0xFF0000FF blue,
    // 0xFFFF0000 red, 0xFFFFFF00 yellow.
    const MarkerFileContent content = parseMarkerFile(text);

    // The line with a leading blank, 'garbage' and the empty line are no markers, leaving five in
    // file order.
    QCOMPARE(content.markers.size(), 5);
    const QVector<int> positions{100, 200, 300, 400, 500};
    for (int k = 0; k < positions.size(); ++k)
        QCOMPARE(content.markers.at(k).position, positions.at(k));

    // One group per colour; the last line of a colour names its group ("Beta", not "Alpha"),
    // and a line without a label names it with the default.
    QCOMPARE(content.labels.keys(), (QList<uint>{Blue, Red, Yellow}));
    QCOMPARE(content.labels.value(Red), QStringLiteral("Beta"));
    QCOMPARE(content.labels.value(Blue), QStringLiteral("Marker"));
    QCOMPARE(content.labels.value(Yellow), QStringLiteral("Marker"));
    // Every colour group starts visible, and the visibility map has exactly the keys of the label
    // map.
    QCOMPARE(content.colorVisible.keys(), content.labels.keys());
    for (bool shown : content.colorVisible)
        QVERIFY(shown);
}

void TestMarkersFile::fileLineEnds()
{
    // CR LF belongs to the line end; a last line needs no line feed; a lone CR is whitespace.
    const MarkerFileContent content = parseMarkerFile("1 red A\r\n2 blue B\r\n3\r4 green\n5 red C");
    // Four markers: '3\r4 green' is one line in which the lone CR separates fields, giving
    // position 3, colour field '4' and label 'green'.
    QCOMPARE(content.markers.size(), 4);
    QCOMPARE(content.markers.at(0).label, QStringLiteral("A"));
    QCOMPARE(content.markers.at(1).label, QStringLiteral("B"));
    QCOMPARE(content.markers.at(2).position, 3);
    QCOMPARE(content.markers.at(2).color, 0xFFFFFF00);  // "4" names no colour
    QCOMPARE(content.markers.at(2).label, QStringLiteral("green"));
    QCOMPARE(content.markers.at(3).position, 5);
    QCOMPARE(content.labels.value(Red), QStringLiteral("C"));

    const QVector<MarkerFileLine> lines = splitMarkerFileLines("a\r\nb\n\nc");
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0).begin, 0);
    QCOMPARE(lines.at(0).textEnd, 1);
    QCOMPARE(lines.at(0).end, 3);
    QCOMPARE(lines.at(2).begin, 5);
    QCOMPARE(lines.at(2).textEnd, 5);
    QVERIFY(!lines.at(3).hasLineFeed);
    QCOMPARE(lines.at(3).end, 7);
    // Empty input gives no lines at all rather than one empty line.
    QVERIFY(splitMarkerFileLines(QByteArray()).isEmpty());
}

void TestMarkersFile::readRealFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rec.pos"));

    MarkerFileContent content;
    // A placeholder marker shows whether a failed read touched the content.
    content.markers.append(MarkerRecord());
    QVERIFY(!readMarkerFile(path, content));
    QCOMPARE(content.markers.size(), 1);  // untouched when the file is missing

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF" "42 red X\n43\n");  // a UTF-8 byte-order mark does not hide line 1
    file.close();
    // The read replaces the placeholder rather than appending to it, so exactly the file's two
    // markers remain.
    QVERIFY(readMarkerFile(path, content));
    QCOMPARE(content.markers.size(), 2);
    QCOMPARE(content.markers.at(0).position, 42);
    QCOMPARE(content.markers.at(1).position, 43);
}

QTEST_GUILESS_MAIN(TestMarkersFile)
#include "test_markers_file.moc"
