// The phase plane as it is seen: where the samples of a block land in the I/Q picture, the
// density levels, the centre cross and the background before any block.
#include "dphaseplan.h"

#include <QtTest>

#include <cmath>

namespace {

constexpr int plotWidth = 200;
constexpr int plotHeight = 160;
// The test expects the largest component in a block to reach 0.45 of the smaller side from the
// centre, whatever its absolute size, so a circle of radius 0.7 still draws a ring of 72 pixels.
constexpr double ringRadius = 0.45 * 160;  // 0.45 × the smaller side
// The colour the test expects where every sample of a block piles onto one pixel: opaque, with
// only the red and green channels set.
constexpr QRgb densest = 0xff000000u | (254u << 16) | (255u << 8);  // palette entry 254
// Opaque black counts as unlit; the plane shows it before any block and wherever a block puts no
// sample.
constexpr QRgb black = 0xff000000u;

struct Pixel
{
    int x;
    int y;
};

// The widget is rendered through grab() and converted to ARGB32, so pixel() returns values that
// compare directly with the QRgb constants above.
QImage picture(DPhasePlan &plane)
{
    return plane.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Scans row by row, so the list is ordered by y, then x; anything not exactly opaque black counts,
// the grid cross included.
QVector<Pixel> litPixels(const QImage &image)
{
    QVector<Pixel> lit;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != black)
                lit.append({x, y});
    return lit;
}

// Spaces count samples evenly around the circle, starting at (radius, 0); with 3600 samples
// neighbours are 0.1 degree apart, which leaves no gap in a 72-pixel ring.
SampleBlock circle(int count, float radius)
{
    SampleBlock block(count);
    for (int n = 0; n < count; ++n) {
        const double angle = 2.0 * M_PI * n / count;
        block[n] = {static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))};
    }
    return block;
}

} // namespace

class TestPhasePlan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identicalSamplesOnOnePixel_data();
    void identicalSamplesOnOnePixel();
    void constantEnvelopeGivesRing();
    void oneScaleForBothAxes();
    void gridOnlyChangesTheCross();
    void backgroundBeforeAndWithEmptyBlock();
    void resizeRedrawsFromTheBlock();

private:
    // Built in init and deleted in cleanup, so each test starts with no block, no grid and the
    // default background.
    DPhasePlan *plane = nullptr;
};

void TestPhasePlan::init()
{
    plane = new DPhasePlan;
    plane->resize(plotWidth, plotHeight);
    plane->show();
    // Grabs are only taken once the window is exposed at its 200 × 160 size; otherwise the test
    // stops here.
    QVERIFY(QTest::qWaitForWindowExposed(plane));
}

void TestPhasePlan::cleanup()
{
    delete plane;
    plane = nullptr;
}

void TestPhasePlan::identicalSamplesOnOnePixel_data()
{
    // Expected pixel by hand: the larger component lies 72 pixels (0.45 × 160) from the
    // centre (100, 80); positive Q lies below it.
    QTest::addColumn<float>("re");
    QTest::addColumn<float>("im");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // Both components equal the largest, so each moves 72 pixels: x 100 + 72, y 80 + 72.
    QTest::newRow("first quadrant") << 1.0f << 1.0f << 172 << 152;
    // -2 is the largest and maps to 100 - 72 = 28; 0.5 is a quarter of it, 18 pixels, so y is 80 +
    // 18 = 98.
    QTest::newRow("negative I, small Q") << -2.0f << 0.5f << 28 << 98;
    // -300 lands where -1 would, because only the ratio to the largest component counts: y is 80 -
    // 72 = 8.
    QTest::newRow("negative Q") << 0.0f << -300.0f << 100 << 8;
    // With no nonzero component there is nothing to scale by, yet a single lit pixel is still
    // expected, at the centre.
    QTest::newRow("all zero counts at the centre") << 0.0f << 0.0f << 100 << 80;
}

void TestPhasePlan::identicalSamplesOnOnePixel()
{
    QFETCH(float, re);
    QFETCH(float, im);
    QFETCH(int, x);
    QFETCH(int, y);

    // 1000 equal samples must fall on one pixel, and that pixel must reach the top density level.
    const SampleBlock block(1000, Complex32f{re, im});
    plane->setBlock(&block);
    const QImage shown = picture(*plane);
    const QVector<Pixel> lit = litPixels(shown);
    // Exactly one lit pixel rules out any spreading of the samples and any grid drawn by default.
    QCOMPARE(lit.size(), 1);
    // One pixel of rounding either way is the float arithmetic's, not a placement fault.
    QVERIFY2(std::abs(lit[0].x - x) <= 1 && std::abs(lit[0].y - y) <= 1,
             qPrintable(QString("lit at %1,%2").arg(lit[0].x).arg(lit[0].y)));
    QCOMPARE(shown.pixel(lit[0].x, lit[0].y), densest);
}

void TestPhasePlan::constantEnvelopeGivesRing()
{
    const SampleBlock block = circle(3600, 0.7f);
    plane->setBlock(&block);
    const QVector<Pixel> lit = litPixels(picture(*plane));
    // 2π × 72 is about 452 pixels, so more than 300 lit pixels means the ring has no large gaps.
    QVERIFY(lit.size() > 300);  // the circumference is about 450 pixels

    int left = plotWidth, right = 0, top = plotHeight, bottom = 0;
    for (const Pixel &p : lit) {
        // Adding 0.5 measures from the pixel's centre to the plot centre (100, 80).
        const double distance = std::hypot(p.x + 0.5 - plotWidth / 2.0, p.y + 0.5 - plotHeight / 2.0);
        QVERIFY2(std::abs(distance - ringRadius) < 1.5,
                 qPrintable(QString("%1,%2 at %3").arg(p.x).arg(p.y).arg(distance)));
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // The ring's extremes are 100 ± 72 across and 80 ± 72 down.
    QVERIFY(std::abs(left - 28) <= 1 && std::abs(right - 172) <= 1);
    QVERIFY(std::abs(top - 8) <= 1 && std::abs(bottom - 152) <= 1);
}

void TestPhasePlan::oneScaleForBothAxes()
{
    // A flat cloud: I spans ±1, Q only ±0.25, so Q reaches a quarter as far (18 pixels).
    SampleBlock block;
    for (int i = -100; i <= 100; ++i)
        for (int q = -25; q <= 25; q += 5)
            block.append({i / 100.0f, q / 100.0f});
    plane->setBlock(&block);

    int left = plotWidth, right = 0, top = plotHeight, bottom = 0;
    for (const Pixel &p : litPixels(picture(*plane))) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    QVERIFY(std::abs(left - 28) <= 1 && std::abs(right - 172) <= 1);
    // If each axis had its own scale, Q would also span 8..152; one shared scale keeps it within
    // 80 ± 18.
    QVERIFY2(std::abs(top - 62) <= 1 && std::abs(bottom - 98) <= 1, qPrintable(QString("%1..%2").arg(top).arg(bottom)));
}

void TestPhasePlan::gridOnlyChangesTheCross()
{
    const SampleBlock block = circle(3600, 0.7f);
    plane->setBlock(&block);
    const QImage plain = picture(*plane);
    plane->setShowGrid(true);
    const QImage gridded = picture(*plane);

    int changed = 0;
    for (int y = 0; y < plotHeight; ++y) {
        for (int x = 0; x < plotWidth; ++x) {
            if (plain.pixel(x, y) == gridded.pixel(x, y))
                continue;
            ++changed;
            // Only the centre column or the centre row may differ between the two pictures.
            QVERIFY2(x == plotWidth / 2 || y == plotHeight / 2, qPrintable(QString("%1,%2").arg(x).arg(y)));
            QCOMPARE(gridded.pixel(x, y), QColor(Qt::darkGray).rgb());
        }
    }
    // At least 50 changed pixels shows that a cross was drawn at all.
    QVERIFY(changed > 50);

    plane->setShowGrid(false);
    // Switching the grid off restores the picture exactly, so the cross lies over the density and
    // does not change it.
    QCOMPARE(picture(*plane), plain);
}

void TestPhasePlan::backgroundBeforeAndWithEmptyBlock()
{
    // Before any block the whole plane is black.
    QVERIFY(litPixels(picture(*plane)).isEmpty());

    // A new background colour waits for the next background drawing, here the next block.
    const QColor navy(0, 0, 120);
    plane->setBackgroundColor(navy);
    QCOMPARE(picture(*plane).pixel(5, 5), black);
    const SampleBlock empty;
    // An empty block still starts a background drawing, which takes up the colour set above.
    plane->setBlock(&empty);
    plane->setShowGrid(true);
    const QImage shown = picture(*plane);
    QCOMPARE(shown.pixel(5, 5), navy.rgb());
    // The opposite corner is checked as well, so the whole area is navy.
    QCOMPARE(shown.pixel(plotWidth - 1, plotHeight - 1), navy.rgb());
    int cross = 0;
    for (int x = 0; x < plotWidth; ++x)
        cross += shown.pixel(x, plotHeight / 2) == QColor(Qt::darkGray).rgb() ? 1 : 0;
    // More than a quarter of the centre row, and not all of it, is expected in the cross colour.
    QVERIFY(cross > plotWidth / 4 && cross < plotWidth);

    // A block shows the density over every pixel, so the background colour is gone.
    const SampleBlock block(10, Complex32f{1.0f, 0.0f});
    plane->setBlock(&block);
    QCOMPARE(picture(*plane).pixel(5, 5), black);
}

void TestPhasePlan::resizeRedrawsFromTheBlock()
{
    const SampleBlock block = circle(3600, 0.7f);
    plane->setBlock(&block);
    plane->resize(100, 300);  // the smaller side is now 100: radius 45 about (50, 150)
    // A resize can arrive after a delay; QTRY_COMPARE polls until the new size is in place.
    QTRY_COMPARE(plane->size(), QSize(100, 300));

    const QImage shown = picture(*plane);
    QCOMPARE(shown.size(), QSize(100, 300));
    const QVector<Pixel> lit = litPixels(shown);
    // 2π × 45 is about 283 pixels, so more than 100 lit pixels means the ring was drawn again at
    // the new size.
    QVERIFY(lit.size() > 100);
    for (const Pixel &p : lit) {
        const double distance = std::hypot(p.x + 0.5 - 50.0, p.y + 0.5 - 150.0);
        QVERIFY2(std::abs(distance - 45.0) < 1.5, qPrintable(QString("%1,%2").arg(p.x).arg(p.y)));
    }
}

// Creates the application object that widgets need, then runs every private slot.
QTEST_MAIN(TestPhasePlan)
#include "test_phaseplan.moc"
