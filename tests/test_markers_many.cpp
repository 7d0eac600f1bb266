// Marker files of any size: the byte-level line parser agrees with the text parser on every line,
// and the markers of a block found through the index are those a walk over the list finds.
#include "markerfile.h"
#include "markerindex.h"
#include "markerline.h"
#include "markerlines.h"
#include "markerlineparser.h"
#include "markerlinestamps.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Cross-checks the fast marker code against plain reference versions. MarkerLineParser, reading
// raw bytes, must give the same record as parseMarkerLine on the locally decoded text, for a fixed
// list of awkward lines and for 20000 lines from a seeded generator, and MarkerIndex::inBlock must
// match a linear filter for every visibility pattern tried. Further slots check that a 50 MB line
// parses, that dropOverdrawnMarkerLines removes lines without changing the painted picture, and
// that MarkerLineStamps paints pixel for pixel what QPainter::drawLine paints with the same pen,
// transform and clip. sameRecord treats two absent records as equal and otherwise compares all
// three fields.
bool sameRecord(const std::optional<MarkerRecord> &a, const std::optional<MarkerRecord> &b)
{
    if (bool(a) != bool(b))
        return false;
    return !a || (a->position == b->position && a->color == b->color && a->label == b->label);
}

QString describe(const std::optional<MarkerRecord> &r)
{
    // The colour is printed with a field width of 8 in hex so that the alpha byte shows in failure
    // messages.
    return r ? QStringLiteral("%1 %2 '%3'").arg(r->position).arg(r->color, 8, 16).arg(r->label) : QStringLiteral("none");
}

// The plain walk the index replaces: file order, the block's half-open range, shown colours.
MarkerList walkedInBlock(const MarkerList &markers, qint64 first, qint64 count, const QMap<uint, bool> &visible)
{
    MarkerList result;
    for (const MarkerRecord &record : markers) {
        // The block is half-open, [first, first + count), and a colour missing from the map counts
        // as hidden.
        if (record.position < first || record.position >= first + count || !visible.value(record.color, false))
            continue;
        result.append(record);
        // Kept positions become offsets from the block start: a marker at 30 in a block starting
        // at 20 comes back as 10.
        result.last().position = qint32(record.position - first);
    }
    return result;
}

// The text parser on the line as the program decodes it (NUL bytes included).
std::optional<MarkerRecord> referenceParse(const QByteArray &line)
{
    return parseMarkerLine(QString::fromLocal8Bit(line.constData(), line.size()));
}

// Draws the lines as the detector does, every one of them, into a fresh picture.
QImage drawnColumns(const QVector<MarkerLine> &lines)
{
    // A fresh 40 by 30 picture on every call, so two line lists are drawn onto identical
    // backgrounds and the images can be compared whole.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (const MarkerLine &line : lines) {
        // Selected lines are dashed and the rest dotted, so lines in one column can differ in pen
        // style as well as colour.
        painter.setPen(QPen(QColor(line.color), 1, line.selected ? Qt::DashLine : Qt::DotLine));
        painter.drawLine(line.coordinate, 0, line.coordinate, image.height());
    }
    return image;
}

} // namespace

class TestMarkersMany : public QObject
{
    Q_OBJECT

private slots:
    void lineParserAgreesWithTextParser_data();
    void lineParserAgreesWithTextParser();
    void lineParserAgreesOnRandomLines();
    void indexFindsTheBlocksMarkers_data();
    void indexFindsTheBlocksMarkers();
    void hugeLineCostsOnlyItsFields();
    void overdrawnLinesGoPictureStays_data();
    void overdrawnLinesGoPictureStays();
    void stampedLinesAreTheDrawnLines_data();
    void stampedLinesAreTheDrawnLines();
};

void TestMarkersMany::lineParserAgreesWithTextParser_data()
{
    QTest::addColumn<QByteArray>("line");
    // Each row is named by its own bytes; the entries cover signs, int limits, leading zeros,
    // assorted whitespace and control bytes, non-ASCII bytes in each field and several colour
    // spellings.
    const char *lines[] = {
        "", " ", "500", "500 red Burst", "500 red Burst extra", "+500 blue", "-500 #00ff00 X", "500\tred\tA",
        "500  \t red  A", " 500 red", "500 red ", "500 ", "500 nosuchcolour L", "2147483647", "2147483648",
        "-2147483648", "-2147483649", "0000000000000000000000012", "12a red", "1,000 red", "+", "-", "+-1",
        "500\rred", "500\vred\fL", "500 #fff", "500 #ffff", "500 #12345678 A", "500 transparent",
        "500 RED", "500 red A\x01", "500\x01 red", "500 \xc2\xa0red", "500\xc2\xa0red L", "500 r\xc3\xa9 L",
        "500 red L\xc3\xa9", "500 red L \xff", "\xef\xbc\x95\xef\xbc\x90\xef\xbc\x90", "500\x7f", "1e3",
        "500 red Burst Burst", "0x10", "5\0 red", "500 red\t", "99999999999999999999999999999999",
    };
    for (const char *line : lines)
        QTest::newRow(line) << QByteArray(line);
}

void TestMarkersMany::lineParserAgreesWithTextParser()
{
    QFETCH(QByteArray, line);
    MarkerLineParser parser;
    // Twice: the second time the colour and the label come from the parser's memory.
    for (int pass = 0; pass < 2; ++pass) {
        const std::optional<MarkerRecord> fast = parser.parse(line.constData(), line.size());
        const std::optional<MarkerRecord> reference = referenceParse(line);
        QVERIFY2(sameRecord(fast, reference), qPrintable(describe(fast) + QStringLiteral(" vs ") + describe(reference)));
    }
}

void TestMarkersMany::lineParserAgreesOnRandomLines()
{
    // Lines drawn from the characters that matter to the split and the number.
    const QByteArray alphabet = QByteArray("0123456789+- \t\r\v\f#abcdefredgnblu\x01\x7f\0", 35) + "\xc2\xa0\xff";
    // A fixed seed makes every run test the same lines, so a failure reproduces; its message shows
    // the line in hex.
    QRandomGenerator random(1234);
    MarkerLineParser parser;
    for (int k = 0; k < 20000; ++k) {
        QByteArray line;
        // Lengths run from 0 to 13 bytes, so empty lines and lines with several fields both occur.
        const int length = int(random.bounded(14));
        for (int c = 0; c < length; ++c)
            line.append(alphabet.at(int(random.bounded(alphabet.size()))));
        const std::optional<MarkerRecord> fast = parser.parse(line.constData(), line.size());
        const std::optional<MarkerRecord> reference = referenceParse(line);
        QVERIFY2(sameRecord(fast, reference),
                 qPrintable(QString::fromLatin1(line.toHex()) + QStringLiteral(": ") + describe(fast)
                            + QStringLiteral(" vs ") + describe(reference)));
    }
}

void TestMarkersMany::indexFindsTheBlocksMarkers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("count");

    QTest::newRow("sorted, block in the middle") << QByteArray("10\n20\n30 red\n40\n50\n") << qint64(20) << qint64(30);
    QTest::newRow("unsorted keeps file order") << QByteArray("50\n10 red\n30\n-1\n20 red\n30 blue\n") << qint64(10)
                                               << qint64(40);
    // Markers at 5 sit on the included lower edge and those at 10 on the excluded upper edge of
    // [5, 10).
    QTest::newRow("ties at the block's edges") << QByteArray("5\n5 red\n6\n4\n9\n9 red\n10\n") << qint64(5) << qint64(5);
    QTest::newRow("empty block") << QByteArray("1\n2\n") << qint64(1) << qint64(0);
    // Block [-10, 2) holds -5 and 0 but not 3.
    QTest::newRow("negative start") << QByteArray("-5\n0\n3\n") << qint64(-10) << qint64(12);
    QTest::newRow("nothing inside") << QByteArray("1\n2\n100\n") << qint64(3) << qint64(50);
    // A block starting at int min and spanning 2^32 positions covers every int, so all three
    // markers fall inside; its end, 2^31, lies beyond the int range, which is why these columns
    // are qint64.
    QTest::newRow("extremes") << QByteArray("2147483647\n-2147483648\n0\n") << qint64(-2147483648LL)
                              << qint64(4294967296LL);
}

void TestMarkersMany::indexFindsTheBlocksMarkers()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, first);
    QFETCH(qint64, count);
    const MarkerFileContent content = parseMarkerFile(file);
    // The index is built once, and inBlock is handed the same marker list again for each query.
    const MarkerIndex index(content.markers);
    QMap<uint, bool> visible = content.colorVisible;
    // hidden runs from -1, meaning every group shown, up to the last group index in ascending
    // colour order.
    for (int hidden = -1; hidden < visible.size(); ++hidden) {
        // Every group shown, then each group hidden in turn.
        QMap<uint, bool> shown = visible;
        if (hidden >= 0)
            shown[shown.keys().at(hidden)] = false;
        const MarkerList expected = walkedInBlock(content.markers, first, count, shown);
        const MarkerList found = index.inBlock(content.markers, first, count, shown);
        // Sizes, positions and colours are compared in order, so the index must return the block's
        // markers in file order as the walk does.
        QCOMPARE(found.size(), expected.size());
        for (int k = 0; k < found.size(); ++k) {
            QCOMPARE(found.at(k).position, expected.at(k).position);
            QCOMPARE(found.at(k).color, expected.at(k).color);
        }
    }
}

void TestMarkersMany::hugeLineCostsOnlyItsFields()
{
    // One line of 50 MB: the marker is its first three fields; the rest is never looked at.
    QByteArray file("700 red Burst ");
    file.append(QByteArray(50 * 1000 * 1000, 'x'));
    file.append("\n800 blue\n");
    const MarkerFileContent content = parseMarkerFile(file);
    // Fields are taken from the front of the line, so the 50 MB tail after 'Burst ' leaves the
    // label alone and the next line still parses.
    QCOMPARE(content.markers.size(), 2);
    QCOMPARE(content.markers.at(0).position, 700);
    QCOMPARE(content.markers.at(0).label, QStringLiteral("Burst"));
    QCOMPARE(content.markers.at(1).position, 800);
}

void TestMarkersMany::overdrawnLinesGoPictureStays_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("places");
    QTest::addColumn<int>("pens");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<int>("atMost");  // lines left at most

    // A line's look depends on its column, colour and dashed or dotted pen, so at most places
    // times pens times 2 lines can remain, here 2; unsorted input may keep every line.
    QTest::newRow("one place, one colour") << 1000 << 1 << 1 << true << 2;
    QTest::newRow("sorted, three colours, selection") << 5000 << 30 << 3 << true << 30 * 6;
    QTest::newRow("many pens in one place") << 3000 << 2 << 40 << true << 2 * 80;
    QTest::newRow("unsorted") << 500 << 30 << 3 << false << 500;
    QTest::newRow("places outside the picture") << 800 << 60 << 2 << true << 60 * 4;
}

void TestMarkersMany::overdrawnLinesGoPictureStays()
{
    QFETCH(int, lines);
    QFETCH(int, places);
    QFETCH(int, pens);
    QFETCH(bool, sorted);
    QFETCH(int, atMost);
    QRandomGenerator random(7);
    QVector<MarkerLine> all(lines);
    for (MarkerLine &line : all) {
        // With more than 40 places, coordinates shift down by 10, so 60 places give -10 to 49 and
        // lines fall outside the 40-pixel picture on both sides.
        line.coordinate = int(random.bounded(places)) - (places > 40 ? 10 : 0);
        const int pen = int(random.bounded(pens));
        // Each pen index gives its own colour; pen 1, for instance, is (55, 252, 7).
        line.color = qRgb(50 + pen * 5, 255 - pen * 3, pen * 7 % 256);
        line.selected = random.bounded(2) == 1;
    }
    if (sorted)
        std::stable_sort(all.begin(), all.end(), [](const MarkerLine &a, const MarkerLine &b) { return a.coordinate < b.coordinate; });
    QVector<MarkerLine> kept = all;
    // The pruning edits the vector in place; all keeps every line for the reference picture.
    dropOverdrawnMarkerLines(kept);
    QVERIFY2(kept.size() <= atMost, qPrintable(QString::number(kept.size())));
    // The images are compared pixel by pixel, so a removed line that still showed would fail here.
    QCOMPARE(drawnColumns(kept), drawnColumns(all));
}

void TestMarkersMany::stampedLinesAreTheDrawnLines_data()
{
    QTest::addColumn<int>("format");  // QImage::Format of the picture drawn into
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("style");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<QPoint>("translation");
    QTest::addColumn<QRect>("clip");  // none when empty

    const int rgb32 = QImage::Format_RGB32;
    const int argb = QImage::Format_ARGB32;
    const int premultiplied = QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("rows, dotted") << rgb32 << int(Qt::Horizontal) << int(Qt::DotLine) << qRgb(255, 0, 0) << QPoint() << QRect();
    QTest::newRow("columns, dotted") << rgb32 << int(Qt::Vertical) << int(Qt::DotLine) << qRgb(0, 160, 255) << QPoint() << QRect();
    QTest::newRow("columns, dashed") << premultiplied << int(Qt::Vertical) << int(Qt::DashLine) << qRgb(9, 8, 7)
                                     << QPoint() << QRect();
    QTest::newRow("non-premultiplied picture") << argb << int(Qt::Horizontal) << int(Qt::DashLine)
                                               << qRgb(255, 255, 0) << QPoint() << QRect();
    QTest::newRow("translated painter") << rgb32 << int(Qt::Vertical) << int(Qt::DotLine) << qRgb(1, 2, 3)
                                        << QPoint(5, -3) << QRect();
    QTest::newRow("translucent colour is drawn as a line")
        << premultiplied << int(Qt::Horizontal) << int(Qt::DotLine) << qRgba(200, 100, 50, 128) << QPoint() << QRect();
    QTest::newRow("clipped as a widget in a window") << rgb32 << int(Qt::Vertical) << int(Qt::DashLine)
                                                     << qRgb(0, 255, 0) << QPoint(11, 6) << QRect(3, 4, 50, 30);
}

void TestMarkersMany::stampedLinesAreTheDrawnLines()
{
    QFETCH(int, format);
    QFETCH(int, orientation);
    QFETCH(int, style);
    QFETCH(QRgb, color);
    QFETCH(QPoint, translation);
    QFETCH(QRect, clip);
    const auto direction = Qt::Orientation(orientation);
    const auto pen = Qt::PenStyle(style);
    // Odd sizes, lines that run past the picture and lines that start outside it.
    QImage drawn(97, 61, QImage::Format(format));
    drawn.fill(qRgb(30, 40, 50));
    // A coloured pixel in every third column patterns the background, so wrong blending or
    // painting where a dotted or dashed line leaves gaps shows in the comparison.
    for (int x = 0; x < drawn.width(); x += 3)
        drawn.setPixel(x, x % drawn.height(), qRgb(x, 255 - x, 77));
    // Both images start with identical pixels before either painter touches them.
    QImage stamped = drawn;
    MarkerLineStamps stamps;
    QPainter drawing(&drawn);
    QPainter stamping(&stamped);
    drawing.translate(translation);
    stamping.translate(translation);
    if (!clip.isEmpty()) {
        drawing.setClipRect(clip);
        stamping.setClipRect(clip);
    }
    // Horizontal lines are 4 pixels longer than the 97-pixel width and vertical ones 7 shorter
    // than the 61-pixel height, covering lines that run past the edge and lines that end inside.
    const int length = direction == Qt::Horizontal ? drawn.width() + 4 : drawn.height() - 7;
    for (int place = -2; place < 70; place += 3) {
        // place runs -2, 1, ..., 67; the start along the line is place % 5 - 2, which C++ makes
        // negative for negative place: -2 % 5 is -2, giving -4.
        const int x = direction == Qt::Horizontal ? place % 5 - 2 : place;
        const int y = direction == Qt::Horizontal ? place : place % 5 - 2;
        drawing.setPen(QPen(QColor::fromRgba(color), 1, pen));
        drawing.drawLine(x, y, direction == Qt::Horizontal ? x + length : x, direction == Qt::Horizontal ? y : y + length);
        // The stamp gets the same painter state, start point, length, colour and pen style as the
        // drawLine call before it.
        stamps.draw(stamping, direction, x, y, length, color, pen);
    }
    // Both painters are ended before the comparison so that all painting has reached the images.
    drawing.end();
    stamping.end();
    QCOMPARE(stamped, drawn);
}

// QTEST_MAIN rather than the GUI-less variant gives this test a GUI application object for its
// painting.
QTEST_MAIN(TestMarkersMany)
#include "test_markers_many.moc"
