// Links: tarvix_analysis
// A region's bands parted into the bursts they hold, on cells laid out by hand: a short burst
// beside a long one is its own, the tones of one burst and a burst with noise at its edge stay
// one region; and parts of a region made whole again where one of them clips the receiver.
#include "bandsplitting.h"

#include <QtTest>

namespace {

constexpr int hold = 10;

// Cells of a band [low, high] in every step-th frame from first to last, all strong.
void addBand(std::vector<ActiveCells> &cells, qint64 first, qint64 last, int low, int high, int step = 1)
{
    for (qint64 f = first; f <= last; f += step)
        cells.push_back(ActiveCells{f, low, high, high - low + 1, float(high - low + 1)});
}

BurstRegion regionOf(const std::vector<ActiveCells> &cells)
{
    BurstRegion r;
    r.firstFrame = cells.front().frame;
    r.lastFrame = cells.front().frame;
    r.lowBin = cells.front().low;
    r.highBin = cells.front().high;
    for (const ActiveCells &c : cells) {
        r.firstFrame = std::min(r.firstFrame, c.frame);
        r.lastFrame = std::max(r.lastFrame, c.frame);
        r.lowBin = std::min(r.lowBin, c.low);
        r.highBin = std::max(r.highBin, c.high);
        r.cells += c.high - c.low + 1;
        r.strongCells += c.strongCells;
        r.noiseSum += double(c.noiseSum);
    }
    r.activeFrames = r.frames();
    return r;
}

struct Expected
{
    qint64 first, last;
    int low, high;
};

} // namespace

Q_DECLARE_METATYPE(Expected)

class TestBurstsBands : public QObject
{
    Q_OBJECT

private slots:
    void regionsArePartedByTheirBursts_data();
    void regionsArePartedByTheirBursts();
    void partsOfAClippingBurstAreWholeAgain();
};

void TestBurstsBands::regionsArePartedByTheirBursts_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QVector<Expected>>("parts");
    // A keyed band 10-14 on every other frame for 300 frames, a wide one 17-26 during it, and a
    // bin between them (16) that the keyed one's spread or the wide one's edge reaches now and then.
    QTest::addRow("short burst beside a long one") << 0 << QVector<Expected>{{0, 298, 10, 14}, {100, 140, 16, 26}};
    QTest::addRow("two short bursts beside a long one")
        << 1 << QVector<Expected>{{0, 298, 10, 14}, {100, 140, 16, 26}, {200, 240, 16, 26}};
    // Two tones 10-14 and 17-21, starting together, the upper one ending 20 frames early.
    QTest::addRow("tones of one burst") << 2 << QVector<Expected>{{50, 150, 10, 21}};
    // A long burst and another beside it whose band drifts in at its start: one end together.
    QTest::addRow("ends together") << 3 << QVector<Expected>{{0, 298, 10, 26}};
    // A short burst whose band holds noise now and then within the hold before and after it.
    QTest::addRow("noise beside a short burst") << 4 << QVector<Expected>{{40, 130, 10, 26}};
}

void TestBurstsBands::regionsArePartedByTheirBursts()
{
    QFETCH(int, layout);
    QFETCH(QVector<Expected>, parts);
    std::vector<ActiveCells> cells;
    switch (layout) {
    case 0:
    case 1:
        addBand(cells, 0, 298, 10, 14, 2);
        addBand(cells, 100, 140, 17, 26);
        addBand(cells, 100, 140, 16, 16, 8);
        if (layout == 1) {
            addBand(cells, 200, 240, 17, 26);
            addBand(cells, 200, 240, 16, 16, 8);
        }
        break;
    case 2:
        addBand(cells, 50, 150, 10, 14);
        addBand(cells, 50, 130, 17, 21);
        addBand(cells, 50, 150, 16, 16, 10);
        break;
    case 3:
        addBand(cells, 0, 298, 10, 14, 2);
        addBand(cells, 150, 298, 17, 26);
        addBand(cells, 150, 298, 16, 16, 8);
        break;
    case 4:
        addBand(cells, 82, 90, 10, 16);
        addBand(cells, 82, 90, 18, 26);
        for (qint64 f = 40; f <= 135; f += 9) {
            if (f < 82 || f > 90)
                addBand(cells, f, f, 12, 13);
        }
        break;
    }
    const BurstRegion region = regionOf(cells);
    std::vector<BurstRegion> found;
    splitRegionByBands(region, cells, hold, found);
    std::sort(found.begin(), found.end(), [](const BurstRegion &a, const BurstRegion &b) {
        return a.firstFrame != b.firstFrame ? a.firstFrame < b.firstFrame : a.lowBin < b.lowBin;
    });
    QCOMPARE(int(found.size()), parts.size());
    if (parts.size() == 1) {
        QCOMPARE(found[0].partOf, qint64(-1));
        QCOMPARE(found[0].cells, region.cells);
    }
    qint64 cellsInParts = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const BurstRegion &r = found[size_t(i)];
        cellsInParts += r.cells;
        QVERIFY2(r.firstFrame == parts[i].first && r.lastFrame == parts[i].last && r.lowBin == parts[i].low
                     && r.highBin == parts[i].high,
                 qPrintable(QStringLiteral("%1: frames %2..%3, bins %4..%5").arg(i).arg(r.firstFrame).arg(r.lastFrame)
                                .arg(r.lowBin).arg(r.highBin)));
        QVERIFY(r.strongCells > 0 && r.activeFrames > 0 && r.noiseSum > 0);
    }
    QCOMPARE(cellsInParts, region.cells);
}

void TestBurstsBands::partsOfAClippingBurstAreWholeAgain()
{
    auto region = [](qint64 first, qint64 last, int low, int high, qint64 partOf) {
        BurstRegion r;
        r.firstFrame = first;
        r.lastFrame = last;
        r.lowBin = low;
        r.highBin = high;
        r.cells = (last - first + 1) * (high - low + 1);
        r.partOf = partOf;
        return r;
    };
    const std::vector<BurstRegion> regions = {region(0, 50, 100, 110, -1), region(10, 300, 20, 30, 7),
                                              region(60, 90, 32, 40, 7), region(400, 700, 20, 30, 9),
                                              region(500, 540, 32, 40, 9)};
    std::vector<FoundBurst> found;
    const double peaks[] = {-20, 0.5, -25, -18, -22};  // the second region's burst clips
    for (size_t i = 0; i < regions.size(); ++i) {
        Burst b;
        b.start = regions[i].firstFrame;
        b.peakDbfs = peaks[i];
        found.push_back(FoundBurst{regions[i], b, qint64(i)});
    }
    size_t wholeFrom = 0;
    const std::vector<BurstRegion> after = wholeWhereClipping(regions, found, -3.0, &wholeFrom);
    QCOMPARE(after.size(), size_t(4));
    QCOMPARE(wholeFrom, size_t(3));
    const BurstRegion &whole = after[3];
    QCOMPARE(whole.firstFrame, qint64(10));
    QCOMPARE(whole.lastFrame, qint64(300));
    QCOMPARE(whole.lowBin, 20);
    QCOMPARE(whole.highBin, 40);
    QCOMPARE(whole.cells, regions[1].cells + regions[2].cells);
    QCOMPARE(whole.partOf, qint64(-1));
    // The bursts of the regions kept stay, pointing at them; those of the parts made whole go.
    QCOMPARE(found.size(), size_t(3));
    for (const FoundBurst &f : found)
        QCOMPARE(after[size_t(f.index)].firstFrame, f.burst.start);
}

QTEST_GUILESS_MAIN(TestBurstsBands)
#include "test_bursts_bands.moc"
