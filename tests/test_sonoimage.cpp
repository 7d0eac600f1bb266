// Links: tarvix_compute
// The sonogram's palette, levels and pictures, and the spectrum's filled curve and block bar,
// checked against hand values and against straightforward pixel-by-pixel references.
#include "sonoimage.h"
#include "spectrumimage.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <limits>

// Lets QRect serve as a QTest data column, as the strip-box and block-bar rows use it.
Q_DECLARE_METATYPE(QRect)

class TestSonoImage : public QObject
{
    Q_OBJECT

private slots:
    void rampEnds();
    void rampEntries_data();
    void rampEntries();
    void gammaNeverCompounds();
    void paletteIndexClamps_data();
    void paletteIndexClamps();
    void rescaleMeasuresAndMaps();
    void rescaleLongVectorRange();
    void rescaleLockedKeepsRange();
    void rescaleFlatRangeGivesBackground();
    void rescaleEmptyIsLeftAlone();
    void indicesMatchRescaleThenIndex_data();
    void indicesMatchRescaleThenIndex();
    void sonogramMatchesPixelReference_data();
    void sonogramMatchesPixelReference();
    void sonogramZoomSpreadsBins();
    void stripBoxGeometry_data();
    void stripBoxGeometry();
    void spectrumColumnsMatchDrawLines_data();
    void spectrumColumnsMatchDrawLines();
    void blockBarMark_data();
    void blockBarMark();
};

// The chart colour 150, 190, 0, and the top of most ramps below; rampEnds expects exactly these
// channels at entry 255.
static const QColor kChart(0x96, 0xbe, 0x00);

// The plain ramp from black: 256 entries that start and end exactly on the two colours, all fully
// opaque.
void TestSonoImage::rampEnds()
{
    const QVector<QRgb> palette = buildColorRamp(Qt::black, kChart);
    QCOMPARE(palette.size(), 256);
    QCOMPARE(palette[0], qRgb(0, 0, 0));
    // Entry 255 is the end colour itself, not trunc(255·150/256) = 149 and trunc(255·190/256) =
    // 189 as the per-entry step would give.
    QCOMPARE(palette[255], qRgb(150, 190, 0));
    // trunc(254·150/256) = 148, trunc(254·190/256) = 188: the last step may be wider than one.
    QCOMPARE(palette[254], qRgb(148, 188, 0));
    for (QRgb entry : palette)
        QCOMPARE(qAlpha(entry), 255);
}

void TestSonoImage::rampEntries_data()
{
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::addColumn<bool>("gamma");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QColor>("expected");
    // Without gamma, entry 128 is trunc(128·150/256) = 75 and trunc(128·190/256) = 95; the gamma
    // rows are hand values, and even entry 255 moves from 150, 190 to 88, 141.
    QTest::newRow("default 128") << QColor(Qt::black) << kChart << false << 128 << QColor(75, 95, 0);
    QTest::newRow("default 128 gamma") << QColor(Qt::black) << kChart << true << 128 << QColor(22, 35, 0);
    QTest::newRow("default 255 gamma") << QColor(Qt::black) << kChart << true << 255 << QColor(88, 141, 0);
    QTest::newRow("falling ramp 1") << QColor(200, 100, 50) << QColor(0, 0, 0) << false << 1
                                    << QColor(199, 99, 49);  // 200 − 0.78125 truncates to 199
    QTest::newRow("grey to white 64") << QColor(100, 100, 100) << QColor(255, 255, 255) << false << 64
                                      << QColor(138, 138, 138);  // 100 + 64·155/256 = 138.75
}

void TestSonoImage::rampEntries()
{
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    QFETCH(bool, gamma);
    QFETCH(int, entry);
    QFETCH(QColor, expected);
    QVector<QRgb> palette = buildColorRamp(from, to);
    if (gamma)
        applyGamma(palette);
    QCOMPARE(QColor(palette[entry]), expected);
}

// Two separately built ramps, each given gamma once, must agree entry for entry, and a ramp
// without gamma must differ from them.
void TestSonoImage::gammaNeverCompounds()
{
    QVector<QRgb> once = buildColorRamp(Qt::black, kChart);
    applyGamma(once);
    QVector<QRgb> rebuilt = buildColorRamp(Qt::black, kChart);
    applyGamma(rebuilt);
    QCOMPARE(rebuilt, once);
    QVector<QRgb> plain = buildColorRamp(Qt::black, kChart);
    QVERIFY(plain != once);
}

// Levels truncate toward the lower entry (128.7 gives 128, not 129) and clamp to 0..255, so NaN
// and −inf land on 0 and +inf on 255.
void TestSonoImage::paletteIndexClamps_data()
{
    QTest::addColumn<float>("level");
    QTest::addColumn<int>("index");
    QTest::newRow("255.9") << 255.9f << 255;
    QTest::newRow("-0.5") << -0.5f << 0;
    QTest::newRow("300") << 300.0f << 255;
    QTest::newRow("128.7") << 128.7f << 128;
    QTest::newRow("0") << 0.0f << 0;
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
    QTest::newRow("+inf") << std::numeric_limits<float>::infinity() << 255;
    QTest::newRow("-inf") << -std::numeric_limits<float>::infinity() << 0;
}

void TestSonoImage::paletteIndexClamps()
{
    QFETCH(float, level);
    QFETCH(int, index);
    QCOMPARE(paletteIndex(level), index);
}

void TestSonoImage::rescaleMeasuresAndMaps()
{
    QVector<float> levels{3.0f, 1.0f, 2.0f, 5.0f};
    LevelRange range;
    // Measuring finds 1 and 5, so the scale is 255/4 = 63.75; for example 3 becomes 100 + 2·63.75
    // = 227.5.
    rescaleLevels(levels, 100.0f, 355.0f, true, range);
    QCOMPARE(range.levelMin, 1.0f);
    QCOMPARE(range.levelMax, 5.0f);
    // lo + (v − 1)·255/4
    QCOMPARE(levels, (QVector<float>{227.5f, 100.0f, 163.75f, 355.0f}));
}

void TestSonoImage::rescaleLongVectorRange()
{
    // Long enough for the four-wide pass, with the extremes in different lanes and in the tail,
    // and a NaN that must not count.
    QVector<float> levels(23, 2.0f);
    levels[5] = -3.5f;
    levels[10] = std::numeric_limits<float>::quiet_NaN();
    levels[22] = 7.25f;
    LevelRange range;
    QVector<quint8> indices;
    rescaleToPaletteIndices(levels, 0.0f, 255.0f, true, range, indices);
    QCOMPARE(range.levelMin, -3.5f);
    QCOMPARE(range.levelMax, 7.25f);
    QCOMPARE(int(indices[5]), 0);
    QCOMPARE(int(indices[22]), 255);
    // 5.5 is 2 − (−3.5), and 255/10.75 ≈ 23.72, so index 0 is about 130.47, truncated to 130.
    QCOMPARE(int(indices[0]), int(5.5f * (255.0f / 10.75f)));
    QCOMPARE(int(indices[10]), 0);

    // A NaN first value leaves no range: everything at entry 0.
    levels[0] = std::numeric_limits<float>::quiet_NaN();
    rescaleToPaletteIndices(levels, 0.0f, 255.0f, true, range, indices);
    // The measured minimum comes back NaN rather than −3.5, the smallest of the other values.
    QVERIFY(std::isnan(range.levelMin));
    QCOMPARE(indices, QVector<quint8>(23, 0));
}

void TestSonoImage::rescaleLockedKeepsRange()
{
    // A locked range: measure is false, so 0..10 stays as given and no new minimum or maximum is
    // taken from the block.
    LevelRange range{0.0f, 10.0f};
    QVector<float> levels{5.0f, 20.0f};
    rescaleLevels(levels, 0.0f, 255.0f, false, range);
    QCOMPARE(range.levelMin, 0.0f);
    QCOMPARE(range.levelMax, 10.0f);
    // Values outside the locked range are not clamped here: 20 maps to 2·255 = 510, past hi; only
    // paletteIndex limits it to 255.
    QCOMPARE(levels, (QVector<float>{127.5f, 510.0f}));
}

void TestSonoImage::rescaleFlatRangeGivesBackground()
{
    // All six values are 4, so the measured minimum and maximum are equal and the span is zero.
    QVector<float> levels(6, 4.0f);
    LevelRange range;
    rescaleLevels(levels, 100.0f, 355.0f, true, range);
    for (float level : levels)
        QCOMPARE(paletteIndex(level), 0);
    // A locked flat range and a block with other values: still no finite scale, still entry 0.
    QVector<float> other{1.0f, 9.0f};
    rescaleLevels(other, 100.0f, 355.0f, false, range);
    for (float level : other)
        QCOMPARE(paletteIndex(level), 0);
}

// An empty block with measure on leaves the range as it was instead of measuring nothing.
void TestSonoImage::rescaleEmptyIsLeftAlone()
{
    QVector<float> levels;
    LevelRange range{2.0f, 3.0f};
    rescaleLevels(levels, 100.0f, 355.0f, true, range);
    QVERIFY(levels.isEmpty());
    QCOMPARE(range.levelMin, 2.0f);
    QCOMPARE(range.levelMax, 3.0f);
}

// Each row checks that the combined call gives the same range and indices as rescaleLevels
// followed by paletteIndex, with values above hi (the brightest row) and locked ranges.
void TestSonoImage::indicesMatchRescaleThenIndex_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("measure");
    QTest::addColumn<float>("lo");
    QTest::addColumn<float>("hi");
    QTest::newRow("default brightness, 1003 values") << 1003 << true << 100.0f << 355.0f;
    QTest::newRow("darkest, 8 values") << 8 << true << 0.0f << 255.0f;
    QTest::newRow("brightest, 5 values") << 5 << true << 200.0f << 455.0f;
    QTest::newRow("locked range, 77 values") << 77 << false << 100.0f << 355.0f;
}

void TestSonoImage::indicesMatchRescaleThenIndex()
{
    QFETCH(int, count);
    QFETCH(bool, measure);
    QFETCH(float, lo);
    QFETCH(float, hi);
    // Seeded with the count, so every row draws its own reproducible values in [−30, 30).
    QRandomGenerator random(count);
    QVector<float> values(count);
    for (float &v : values)
        v = float(random.bounded(60.0) - 30.0);
    // Only the 1003- and 77-value rows get the NaN and the infinity; the rows of 8 and 5 stay
    // finite.
    if (count > 8) {
        values[3] = std::numeric_limits<float>::quiet_NaN();
        values[7] = std::numeric_limits<float>::infinity();
    }
    // Both paths start from the same range, which the locked row keeps and the measuring rows
    // replace.
    LevelRange rangeA{-10.0f, 10.0f};
    LevelRange rangeB = rangeA;
    QVector<float> rescaled = values;
    rescaleLevels(rescaled, lo, hi, measure, rangeA);
    QVector<quint8> indices;
    rescaleToPaletteIndices(values, lo, hi, measure, rangeB, indices);
    QCOMPARE(rangeB.levelMin, rangeA.levelMin);
    QCOMPARE(rangeB.levelMax, rangeA.levelMax);
    QCOMPARE(indices.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(int(indices[i]), paletteIndex(rescaled[i]));
}

// The picture exactly as it is described pixel by pixel, with setPixel: the reference.
static QImage referenceSonogram(const QImage &background, const QVector<quint8> &levels, int W, int firstRow,
                                int zoomMode, const QVector<QRgb> &palette)
{
    // A fresh copy of the background: columns and rows with no bin drawn keep its pixels.
    QImage plot = background.copy();
    const int Wp = plot.width();
    // Rows are limited by the whole frames in the data, counted from the start and not from
    // firstRow, so with 50 frames and firstRow 3 up to 50 rows are tried; the index check below
    // leaves the missing ones as background.
    const int R = std::min(plot.height(), levels.size() / W);
    for (int i = 0; i < R; ++i) {
        // Zoom off: column j shows bin j, so bins past the plot width are dropped and, when W is
        // narrower, columns past W stay background.
        for (int j = 0; j < (zoomMode == 0 ? std::min(Wp, W) : W); ++j) {
            // Computed in 64 bits so that (firstRow + i)·W cannot wrap an int.
            const qint64 index = qint64(firstRow + i) * W + j;
            if (index >= levels.size())
                continue;
            const QRgb color = palette[levels[int(index)]];
            if (zoomMode == 0) {
                plot.setPixel(j, i, color);
                continue;
            }
            // Zoom on: bin j starts at trunc(j·kx) and fills every k below kx, clipped at the
            // right edge; with kx = 2 that is two columns per bin, with kx = 300/1024 ≈ 0.29 only
            // k = 0, so several bins share a column and the last one drawn wins.
            const float kx = float(Wp) / float(W);
            const int x0 = int(float(j) * kx);
            for (int k = 0; float(k) < kx; ++k)
                if (x0 + k < Wp)
                    plot.setPixel(x0 + k, i, color);
        }
    }
    return plot;
}

void TestSonoImage::sonogramMatchesPixelReference_data()
{
    QTest::addColumn<int>("plotWidth");
    QTest::addColumn<int>("plotHeight");
    QTest::addColumn<int>("windowSize");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("extra");  // entries past the last whole frame
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("zoomMode");
    QTest::newRow("zoom off, W narrower") << 300 << 40 << 128 << 50 << 17 << 0 << 0;
    QTest::newRow("zoom off, W wider clips") << 200 << 40 << 512 << 10 << 0 << 3 << 0;
    QTest::newRow("zoom on, kx 1.95") << 1000 << 30 << 512 << 20 << 0 << 0 << 1;
    QTest::newRow("zoom on, kx exactly 2") << 256 << 30 << 128 << 20 << 5 << 2 << 1;
    QTest::newRow("zoom on, kx below 1") << 300 << 30 << 1024 << 12 << 100 << 1 << 1;
    QTest::newRow("zoom on, odd width") << 777 << 25 << 256 << 40 << 0 << 30 << 1;
    // Eight columns show up to eight bins (windows filled to their last lane), then up to nine.
    QTest::newRow("zoom on, kx just above 1") << 263 << 20 << 256 << 20 << 0 << 0 << 1;
    QTest::newRow("zoom on, kx just below 1") << 250 << 20 << 256 << 20 << 0 << 0 << 1;
    // firstRow 12 lies past the 10 frames, so the whole picture must be background.
    QTest::newRow("firstRow past the end") << 300 << 20 << 128 << 10 << 0 << 12 << 0;
    // Whole frames are (5·128 + 60)/128 = 5, so rows 5 to 79 stay background and the 60 extra
    // entries never form a row.
    QTest::newRow("fewer frames than rows") << 300 << 80 << 128 << 5 << 60 << 0 << 1;
    // 300 entries make no whole frame of 512: nothing but background.
    QTest::newRow("no whole frame") << 300 << 20 << 512 << 0 << 300 << 0 << 0;
}

void TestSonoImage::sonogramMatchesPixelReference()
{
    QFETCH(int, plotWidth);
    QFETCH(int, plotHeight);
    QFETCH(int, windowSize);
    QFETCH(int, frames);
    QFETCH(int, extra);
    QFETCH(int, firstRow);
    QFETCH(int, zoomMode);

    QRandomGenerator random(42);
    // The extra entries leave a partial frame at the end, which must never be drawn.
    QVector<quint8> levels(frames * windowSize + extra);
    for (quint8 &level : levels)
        level = quint8(random.bounded(256));
    QImage background(plotWidth, plotHeight, QImage::Format_ARGB32);
    background.fill(QColor(10, 20, 30));
    QVector<QRgb> palette = buildColorRamp(QColor(40, 0, 0), kChart);
    applyGamma(palette);

    // A separate image: what it held before must not show, since the reference starts from the
    // background copy.
    QImage plot(plotWidth, plotHeight, QImage::Format_ARGB32);
    renderSonogram(plot, background, levels, SonogramLayout{windowSize, firstRow, zoomMode}, palette);
    const QImage expected = referenceSonogram(background, levels, windowSize, firstRow, zoomMode, palette);
    // Pixel by pixel so that a failure names the first differing position instead of only saying
    // that the images differ.
    for (int y = 0; y < plotHeight; ++y)
        for (int x = 0; x < plotWidth; ++x)
            if (plot.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QString("first difference at (%1, %2)").arg(x).arg(y)));
}

void TestSonoImage::sonogramZoomSpreadsBins()
{
    // Two frames of 512 bins, only bin 384 loud, shown with and without zoom.
    QVector<quint8> levels(2 * 512, 0);
    // Frame 1's loud bin sits at 512 + 384, the same bin one row down.
    levels[384] = levels[512 + 384] = 255;
    QImage background(1000, 4, QImage::Format_ARGB32);
    background.fill(Qt::black);
    const QVector<QRgb> palette = buildColorRamp(Qt::black, kChart);
    QImage plot(1000, 4, QImage::Format_ARGB32);

    renderSonogram(plot, background, levels, SonogramLayout{512, 0, 1}, palette);
    const int x0 = int(384 * (1000.0f / 512.0f));  // 750
    QCOMPARE(x0, 750);
    // Bin 384 covers columns 750 and 751, but bin 385 starts at trunc(751.95) = 751 and, drawn
    // later, takes that column.
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(plot.pixel(x0 - 1, row), palette[0]);
        QCOMPARE(plot.pixel(x0, row), palette[255]);
        QCOMPARE(plot.pixel(x0 + 1, row), palette[0]);
    }
    // Row 2 and below have no frame, so they keep the background.
    QCOMPARE(plot.pixel(x0, 2), qRgb(0, 0, 0));  // no third frame: background

    // The same image is rendered again without zoom; column 750, loud before, must read background
    // now, so the whole picture is repainted.
    renderSonogram(plot, background, levels, SonogramLayout{512, 0, 0}, palette);
    QCOMPARE(plot.pixel(384, 0), palette[255]);
    QCOMPARE(plot.pixel(385, 0), palette[0]);
    QCOMPARE(plot.pixel(750, 0), qRgb(0, 0, 0));
}

void TestSonoImage::stripBoxGeometry_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QRect>("box");
    // sc = 300/600 = 0.5: the 300 plot rows are 150 strip pixels
    QTest::newRow("many frames, top") << 300 << 600 << 0 << QRect(0, 0, 20, 150);
    // The top is trunc(101·0.5) = trunc(50.5) = 50; the height stays 150.
    QTest::newRow("many frames, scrolled") << 300 << 600 << 101 << QRect(0, 50, 20, 150);
    // sc = 300/8 = 37.5: the box reaches far below the strip
    QTest::newRow("few frames") << 300 << 8 << 0 << QRect(0, 0, 20, 11250);
    QTest::newRow("no frame") << 300 << 0 << 0 << QRect();
    // sc = 10/3000: the box would be trunc(0.033) = 0 pixels high
    QTest::newRow("box without height") << 10 << 3000 << 0 << QRect();
}

void TestSonoImage::stripBoxGeometry()
{
    QFETCH(int, height);
    QFETCH(int, rowCount);
    QFETCH(int, firstRow);
    QFETCH(QRect, box);
    QCOMPARE(stripBox(20, height, rowCount, firstRow), box);
}

void TestSonoImage::spectrumColumnsMatchDrawLines_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("lineCount");
    // x = i·columnStep/4 in integer steps: 4 gives one line per column, 1 gives four lines per
    // column, 8 gives x = 2i.
    QTest::addColumn<int>("columnStep");  // several lines per column when below 1 (encoded ×4)
    QTest::newRow("one line per column") << 300 << 120 << 300 << 4;
    // 512 lines at x = 0..511 over 200 columns: lines from x = 200 onward lie outside and must
    // leave no trace.
    QTest::newRow("bins wider than the plot") << 200 << 90 << 512 << 4;
    QTest::newRow("several lines per column") << 250 << 100 << 1024 << 1;
    QTest::newRow("two columns per line") << 400 << 60 << 200 << 8;
    QTest::newRow("odd width, lines past the right edge") << 203 << 50 << 300 << 4;
}

void TestSonoImage::spectrumColumnsMatchDrawLines()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, lineCount);
    QFETCH(int, columnStep);

    QRandomGenerator random(7);
    QVector<QLine> lines;
    for (int i = 0; i < lineCount; ++i) {
        const int x = i * columnStep / 4;
        // tops from above the image (clipped) to the row below it (nothing shown)
        const int top = random.bounded(-10, height + 2);
        lines.append(QLine(x, top, x, height));
    }
    QImage background(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            background.setPixel(x, y, qRgb(x % 256, y % 256, 7));  // a grid would be dots like these
    const QRgb chart = qRgb(150, 190, 0);

    QImage expected = background.copy();
    {
        // QPainter with a one-pixel solid pen is the reference; the painter ends when its scope
        // closes, before the images are compared.
        QPainter painter(&expected);
        painter.setPen(QPen(QColor(chart), 1, Qt::SolidLine));
        painter.drawLines(lines);
    }
    QImage painted(width, height, QImage::Format_ARGB32);
    // The scratch buffer is handed over empty.
    QVector<int> scratch;
    renderSpectrumColumns(painted, background, lines, chart, scratch);
    // The whole images must be equal, pixel for pixel.
    QCOMPARE(painted, expected);
}

void TestSonoImage::blockBarMark_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<quint64>("all");
    QTest::addColumn<quint64>("visible");
    QTest::addColumn<quint64>("first");
    QTest::addColumn<QRect>("mark");
    // all and visible equal: the block spans the file, so the mark covers all 532 pixels.
    QTest::newRow("initial counts mark the whole bar") << 532 << quint64(100) << quint64(100) << quint64(0)
                                                       << QRect(0, 0, 532, 6);
    // scale = 532/1e6: the block's 1000 samples are half a pixel; the mark is widened to 8
    QTest::newRow("middle of a large file") << 532 << quint64(1000000) << quint64(1000) << quint64(500000)
                                            << QRect(266, 0, 8, 6);
    // 10 GiB of 16-bit samples: a block past sample 2^31
    QTest::newRow("past 2^31 samples") << 1000 << quint64(2684354560ULL) << quint64(200000)
                                       << quint64(2147483648ULL) << QRect(800, 0, 8, 6);
    // 1000/4000 of 400 pixels: the mark starts at 100 and is 100 wide.
    QTest::newRow("quarter of the file") << 400 << quint64(4000) << quint64(1000) << quint64(1000)
                                         << QRect(100, 0, 100, 6);
    // With no samples in the file the mark is an empty QRect, whatever the visible count.
    QTest::newRow("empty file: no mark") << 532 << quint64(0) << quint64(200) << quint64(0) << QRect();
}

void TestSonoImage::blockBarMark()
{
    QFETCH(int, width);
    QFETCH(quint64, all);
    QFETCH(quint64, visible);
    QFETCH(quint64, first);
    QFETCH(QRect, mark);
    // The qualification reaches the free function; unqualified, the name would find this test slot
    // of the same name first.
    QCOMPARE(::blockBarMark(width, 6, all, visible, first), mark);
}

// Runs the slots under a QCoreApplication without a widget application.
QTEST_GUILESS_MAIN(TestSonoImage)
#include "test_sonoimage.moc"
