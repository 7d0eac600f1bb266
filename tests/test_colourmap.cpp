// Links: tarvix_compute
// The colour maps as tables: the classic ramp as before, perceptual maps whose lightness rises
// from end to end, their words, and the density pictures' tables.
#include "colourmap.h"
#include "densityimage.h"
#include "sonoimage.h"

#include <QtTest>
#include <cmath>

namespace {

// CIE L* of an sRGB colour: the lightness the eye sees, computed from the colour's own channels.
double lightness(QRgb c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

} // namespace

class TestColourMap : public QObject
{
    Q_OBJECT

private slots:
    void classicIsTheRamp();
    void perceptualMapsRiseInLightness_data();
    void perceptualMapsRiseInLightness();
    void wordsRoundTrip();
    void densityTables();
};

void TestColourMap::classicIsTheRamp()
{
    const QColor chart(0x96, 0xbe, 0x00);
    QCOMPARE(colourMapPalette(ColourMap::Classic, Qt::black, chart), buildColorRamp(Qt::black, chart));
    QCOMPARE(colourMapPalette(ColourMap::Classic, Qt::blue, Qt::white), buildColorRamp(Qt::blue, Qt::white));
    QCOMPARE(colourMaps().first(), ColourMap::Classic);
}

void TestColourMap::perceptualMapsRiseInLightness_data()
{
    QTest::addColumn<int>("map");
    QTest::addColumn<QRgb>("darkest");
    QTest::addColumn<QRgb>("lightest");
    QTest::newRow("viridis") << int(ColourMap::Viridis) << qRgb(68, 1, 84) << qRgb(253, 231, 37);
    QTest::newRow("inferno") << int(ColourMap::Inferno) << qRgb(0, 0, 4) << qRgb(252, 255, 164);
    QTest::newRow("grey") << int(ColourMap::Grey) << qRgb(0, 0, 0) << qRgb(255, 255, 255);
}

// The chart colour and background do not reach a perceptual map; lightness rises along it, so
// that a stronger signal always looks stronger (whole channel values may hold it still for a
// step, never take back more than a rounding's worth).
void TestColourMap::perceptualMapsRiseInLightness()
{
    QFETCH(int, map);
    QFETCH(QRgb, darkest);
    QFETCH(QRgb, lightest);
    const QVector<QRgb> palette = colourMapPalette(ColourMap(map), Qt::red, Qt::blue);
    QCOMPARE(palette.size(), kPaletteSize);
    QCOMPARE(palette.first(), darkest);
    QCOMPARE(palette.last(), lightest);
    for (int i = 1; i < palette.size(); ++i) {
        QCOMPARE(qAlpha(palette[i]), 255);
        QVERIFY2(lightness(palette[i]) > lightness(palette[i - 1]) - 0.5, qPrintable(QString::number(i)));
        if (i >= 4)
            QVERIFY2(lightness(palette[i]) > lightness(palette[i - 4]), qPrintable(QString::number(i)));
    }
    // Evenly: no step takes more than three times its share of the whole rise.
    const double share = (lightness(palette.last()) - lightness(palette.first())) / (palette.size() - 1);
    for (int i = 1; i < palette.size(); ++i)
        QVERIFY2(lightness(palette[i]) - lightness(palette[i - 1]) < 3.0 * share, qPrintable(QString::number(i)));
}

void TestColourMap::wordsRoundTrip()
{
    QCOMPARE(colourMapWords(), (QStringList{"classic", "viridis", "inferno", "grey"}));
    for (ColourMap map : colourMaps()) {
        ColourMap read = ColourMap::Grey;
        QVERIFY(colourMapOfWord(colourMapWord(map).toUpper(), read));
        QCOMPARE(read, map);
        QVERIFY(!colourMapTitle(map).isEmpty());
    }
    ColourMap untouched = ColourMap::Inferno;
    QVERIFY(!colourMapOfWord(QStringLiteral("rainbow"), untouched));
    QVERIFY(!colourMapOfWord(QString(), untouched));
    QCOMPARE(untouched, ColourMap::Inferno);
}

// Density pictures: 255 entries, an empty pixel black, the densest the map's light end.
void TestColourMap::densityTables()
{
    QCOMPARE(densityPaletteOf(ColourMap::Classic), densityPalette());
    for (ColourMap map : {ColourMap::Viridis, ColourMap::Inferno, ColourMap::Grey}) {
        const QVector<QRgb> table = densityPaletteOf(map);
        QCOMPARE(table.size(), 255);
        QCOMPARE(table.first(), qRgb(0, 0, 0));
        QCOMPARE(table.last(), colourMapPalette(map, Qt::black, Qt::black).last());
        QVERIFY(lightness(table[1]) > lightness(table[0]) + 5.0);  // one sample is seen
        for (int k = 2; k < table.size(); ++k)
            QVERIFY(lightness(table[k]) > lightness(table[k - 1]) - 0.5);
    }
}

QTEST_MAIN(TestColourMap)
#include "test_colourmap.moc"
