// Auto contrast: the noise floor (median) to the background, the peak to full colour, so that
// a weak burst in dense noise stands out in Log and in linear mode; off, the picture is as before.
#include "autocontrast.h"
#include "dsono.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr int kRate = 48000;
constexpr int kW = 512;
constexpr int kFrames = 200;
constexpr int kBurstFirst = 80;
constexpr int kBurstLast = 99;
constexpr int kToneBin = 384;  // +Fs/4

// Gaussian noise of σ = 1 per component everywhere, and a tone at +Fs/4 in frames 80..99 whose
// bin stands about 12 dB above the noise bins around it.
SampleBlock weakBurstInNoise()
{
    std::mt19937 random(2024);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    SampleBlock block(kFrames * kW);
    static const float re[4] = {1, 0, -1, 0};
    static const float im[4] = {0, 1, 0, -1};
    const float amplitude = 0.25f;
    for (int n = 0; n < block.size(); ++n) {
        block[n] = {gauss(random), gauss(random)};
        const int frame = n / kW;
        if (frame >= kBurstFirst && frame <= kBurstLast) {
            block[n].re += amplitude * re[n % 4];
            block[n].im += amplitude * im[n % 4];
        }
    }
    return block;
}

QAction *findAction(DSono &sono, const QString &text)
{
    for (QAction *action : sono.menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Green channel of the default ramp rises with the palette position.
double meanGreen(const QImage &plot, int firstRow, int lastRow, int column)
{
    double sum = 0;
    for (int y = firstRow; y <= lastRow; ++y)
        sum += qGreen(plot.pixel(column, y));
    return sum / (lastRow - firstRow + 1);
}

struct Contrast
{
    double burst;  // mean green of the burst's column inside the burst
    double noise;  // mean green of the noise columns inside the burst and of the burst column outside
};

Contrast contrastOf(const QImage &plot)
{
    Contrast c;
    c.burst = meanGreen(plot, kBurstFirst, kBurstLast, kToneBin);
    double noise = 0;
    int count = 0;
    for (int column : {100, 200, 300, 450}) {
        noise += meanGreen(plot, 0, kFrames - 1, column);
        ++count;
    }
    noise += meanGreen(plot, 0, kBurstFirst - 1, kToneBin);
    ++count;
    c.noise = noise / count;
    return c;
}

} // namespace

class TestAutoContrast : public QObject
{
    Q_OBJECT

private slots:
    void rangeIsMedianAndPeak();
    void weakBurstStandsOut_data();
    void weakBurstStandsOut();
    void offLeavesThePictureAsBefore();
};

void TestAutoContrast::rangeIsMedianAndPeak()
{
    QVector<float> values{5, 1, 9, 3, 7, NAN, 2};
    LevelRange range = autoContrastRange(values);
    QCOMPARE(range.levelMax, 9.0f);
    QCOMPARE(range.levelMin, 5.0f);  // the median of 1 2 3 5 7 9 by the upper middle
    // A large vector: the median of a subset, the peak of all (a single high value is found).
    QVector<float> many(1000003);
    for (int i = 0; i < many.size(); ++i)
        many[i] = float(i % 1000);
    many[777777] = 5000.0f;
    range = autoContrastRange(many);
    QCOMPARE(range.levelMax, 5000.0f);
    QVERIFY(std::fabs(range.levelMin - 500.0f) < 10.0f);
    // Silence in dB is −∞: the floor falls back to the weakest finite value.
    QVector<float> silent{-INFINITY, -INFINITY, -INFINITY, -20.0f, -10.0f};
    range = autoContrastRange(silent);
    QCOMPARE(range.levelMin, -20.0f);
    QCOMPARE(range.levelMax, -10.0f);
    QCOMPARE(autoContrastRange({}).levelMax, 0.0f);
}

void TestAutoContrast::weakBurstStandsOut_data()
{
    QTest::addColumn<bool>("log");
    QTest::newRow("linear") << false;
    QTest::newRow("log") << true;
}

void TestAutoContrast::weakBurstStandsOut()
{
    QFETCH(bool, log);
    DSono sono;
    sono.resize(kW + 20, kFrames);
    sono.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sono));
    SampleBlock block = weakBurstInNoise();
    QVector<float> frameData;
    sono.setBlock(&block, &frameData, kRate);
    if (log)
        sono.slotFFTLogEnabled(true);
    const Contrast plain = contrastOf(sono.plotPicture());

    QSignalSpy changed(&sono, &DSono::sigAutoContrastChanged);
    findAction(sono, QStringLiteral("Auto contrast"))->trigger();
    QVERIFY(sono.autoContrast());
    QCOMPARE(changed.count(), 1);
    const Contrast automatic = contrastOf(sono.plotPicture());

    // The burst reaches well into the upper half of the ramp (green runs 0 .. 190), the noise stays low.
    QVERIFY2(automatic.burst - automatic.noise > 80,
             qPrintable(QString("burst %1 noise %2").arg(automatic.burst).arg(automatic.noise)));
    QVERIFY(automatic.noise < 60);
    QVERIFY2(automatic.burst - automatic.noise > plain.burst - plain.noise,
             qPrintable(QString("plain burst %1 noise %2").arg(plain.burst).arg(plain.noise)));

    // It holds for the next block too, and the brightness level still shifts it.
    sono.setBlock(&block, &frameData, kRate);
    QCOMPARE(contrastOf(sono.plotPicture()).burst, automatic.burst);
    sono.slotSonoSetBrightLevel(60);
    sono.relevel();
    QVERIFY(contrastOf(sono.plotPicture()).noise > automatic.noise);
}

void TestAutoContrast::offLeavesThePictureAsBefore()
{
    SampleBlock block = weakBurstInNoise();
    DSono reference;
    DSono toggled;
    for (DSono *sono : {&reference, &toggled}) {
        sono->resize(kW + 20, kFrames);
        sono->show();
        QVERIFY(QTest::qWaitForWindowExposed(sono));
    }
    QVector<float> a;
    QVector<float> b;
    reference.setBlock(&block, &a, kRate);
    toggled.setBlock(&block, &b, kRate);
    toggled.setAutoContrast(true);
    QVERIFY(toggled.plotPicture() != reference.plotPicture());
    toggled.setAutoContrast(false);
    QCOMPARE(toggled.plotPicture(), reference.plotPicture());
    QVERIFY(!findAction(toggled, QStringLiteral("Auto contrast"))->isChecked());
}

QTEST_MAIN(TestAutoContrast)
#include "test_autocontrast.moc"
