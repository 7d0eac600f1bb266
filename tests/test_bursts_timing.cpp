// Links: tarvix_analysis
// Symbol timing from transitions: hand-made transition times on a known grid, with jitter and
// missing transitions, against the period they were made with; pulse widths off any grid; and
// the crossings of a sampled two-level signal against their exact places.
#include "symboltiming.h"
#include "testbursts.h"

#include <QtTest>

#include <cmath>

class TestBurstsTiming : public QObject
{
    Q_OBJECT

private slots:
    void periodOfTransitionsOnAGrid_data();
    void periodOfTransitionsOnAGrid();
    void pulseWidthsOffAGridHaveNoPeriod();
    void crossingsLieWhereTheSignalCrossesTheMiddle();
};

void TestBurstsTiming::periodOfTransitionsOnAGrid_data()
{
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("jitter");   // samples, uniform ±
    QTest::addColumn<int>("longestRun");  // symbols between transitions: 1 .. longestRun
    QTest::newRow("NRZ, exact") << 7.3 << 0.0 << 4;
    QTest::newRow("NRZ, jittered") << 12.9 << 1.5 << 5;
    QTest::newRow("Manchester-like") << 4.1 << 0.4 << 2;
    QTest::newRow("sparse transitions") << 31.7 << 3.0 << 8;
}

void TestBurstsTiming::periodOfTransitionsOnAGrid()
{
    QFETCH(double, period);
    QFETCH(double, jitter);
    QFETCH(int, longestRun);
    TestBursts::Random random(11);
    std::vector<double> crossings;
    int symbol = 3;
    bool shortest = false;
    for (int k = 0; k < 120; ++k) {
        const int run = k % 10 == 0 ? 1 : 1 + random.below(longestRun);
        shortest = shortest || run == 1;
        symbol += run;
        crossings.push_back(100.25 + symbol * period + random.uniform(-jitter, jitter));
    }
    QVERIFY(shortest);
    const SymbolTiming timing = symbolTiming(crossings);
    QVERIFY2(std::abs(timing.symbol / period - 1) < 0.005, qPrintable(QString::number(timing.symbol)));
    QVERIFY2(std::abs(timing.element / period - 1) < 0.1, qPrintable(QString::number(timing.element)));
}

// Pulse-width keying with widths of 1 and 1.5 units and gaps of 1.5 and 1: the element is the
// short width, and no period near it holds every transition. (With widths of 1 and 1.8 one does:
// a grid of 28/3 fits both within 7 % of itself.)
void TestBurstsTiming::pulseWidthsOffAGridHaveNoPeriod()
{
    TestBursts::Random random(5);
    std::vector<double> crossings;
    double t = 50;
    for (int k = 0; k < 80; ++k) {
        const bool one = random.below(2) == 1;
        crossings.push_back(t);
        t += one ? 15.0 : 10.0;  // pulse
        crossings.push_back(t);
        t += one ? 10.0 : 15.0;  // gap
    }
    const SymbolTiming timing = symbolTiming(crossings);
    QVERIFY(std::abs(timing.element - 10.0) < 0.5);
    QVERIFY(std::isnan(timing.symbol));
    QVERIFY(std::isnan(symbolTiming({}).element));
    QVERIFY(std::isnan(symbolTiming({5.0}).element));
}

// A sampled sine (a smooth two-level signal) crosses 0 at known times; with noise below the
// hysteresis each crossing counts once, within the noise's ±0.15 samples of its place.
void TestBurstsTiming::crossingsLieWhereTheSignalCrossesTheMiddle()
{
    const double pi = 3.14159265358979323846;
    const double cycle = 37.3;
    std::vector<float> v;
    TestBursts::Random random(9);
    for (int m = 0; m < 400; ++m)
        v.push_back(float(std::sin(2 * pi * (m + 0.4) / cycle) + (random.uniform() - 0.5) * 0.05));
    const std::vector<double> crossings = crossingTimes(v, 0.0f, 0.2f);
    // Zeros of sin(2π(m + 0.4)/cycle) at m = k·cycle/2 − 0.4.
    QCOMPARE(int(crossings.size()), int((400 + 0.4) / (cycle / 2)));
    for (size_t i = 0; i < crossings.size(); ++i)
        QVERIFY(std::abs(crossings[i] - (double(i + 1) * cycle / 2 - 0.4)) < 0.3);
}

QTEST_GUILESS_MAIN(TestBurstsTiming)
#include "test_bursts_timing.moc"
