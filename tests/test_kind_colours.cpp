// Links: tarvix_compute
// The colours of the kinds and their legend: a palette whose colours stay apart from each other
// and from the colours of bursts without a kind, and a legend of each kind's size and label.
#include "kindcolours.h"
#include "kindlegend.h"

#include <QtTest>
#include <cmath>

namespace {

constexpr QRgb orange = 0xFFFF8C00;
constexpr QRgb cyan = 0xFF00FFFF;

double distance(QRgb a, QRgb b)
{
    return std::hypot(std::hypot(qRed(a) - qRed(b), qGreen(a) - qGreen(b)), qBlue(a) - qBlue(b));
}

}  // namespace

class TestKindColours : public QObject
{
    Q_OBJECT

private slots:
    void paletteIsDistinguishable();
    void withoutKindKeepsItsColour();
    void legendCountsAndLabels();
};

// Every pair of kinds one palette apart, and each against the colours of no kind, far enough
// apart to tell on sight (at least 90 of the 441 between black and white); opaque.
void TestKindColours::paletteIsDistinguishable()
{
    QVector<QRgb> colours{orange, cyan};
    for (int kind = 1; kind <= kindPaletteSize; ++kind) {
        QCOMPARE(qAlpha(kindColour(kind, orange)), 255);
        colours.append(kindColour(kind, orange));
    }
    for (int a = 0; a < colours.size(); ++a)
        for (int b = a + 1; b < colours.size(); ++b)
            QVERIFY2(distance(colours[a], colours[b]) >= 90.0, qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
    // The palette repeats after its last colour; the same kind always has the same colour.
    QCOMPARE(kindColour(kindPaletteSize + 1, orange), kindColour(1, orange));
    QCOMPARE(kindColour(2 * kindPaletteSize + 3, cyan), kindColour(3, orange));
}

void TestKindColours::withoutKindKeepsItsColour()
{
    for (int kind : {0, -1, -1000})
        QCOMPARE(kindColour(kind, orange), orange);
    QCOMPARE(kindColour(0, cyan), cyan);
    QVERIFY(kindColour(1, orange) != orange);
}

void TestKindColours::legendCountsAndLabels()
{
    struct Case
    {
        const char *name;
        QVector<int> kinds;
        QVector<QString> labels;
        QVector<KindLegendEntry> expected;  // colours filled in below
    };
    const QString bell = QStringLiteral("Door bell ✓ \"x\"");
    const QString remote = QStringLiteral("Remote");
    const QVector<Case> cases{
        {"none", {}, {}, {}},
        {"no kinds yet", {0, 0}, {QString(), QString()}, {}},
        {"unlabelled, by number", {2, 1, 1, 0, 3}, {}, {{1, 0, 2, {}}, {2, 0, 1, {}}, {3, 0, 1, {}}}},
        {"the label most carry", {1, 1, 1, 2}, {remote, bell, bell, QString()}, {{1, 0, 3, bell}, {2, 0, 1, {}}}},
        {"the first of equals", {1, 1, 1}, {QString(), remote, bell}, {{1, 0, 3, remote}}},
        {"labels beyond the kinds", {1}, {bell, remote}, {{1, 0, 1, bell}}},
    };
    for (const Case &c : cases) {
        const QVector<KindLegendEntry> legend = kindLegend(c.kinds, c.labels);
        QVERIFY2(legend.size() == c.expected.size(), c.name);
        for (int i = 0; i < legend.size(); ++i) {
            QVERIFY2(legend[i].kind == c.expected[i].kind, c.name);
            QVERIFY2(legend[i].count == c.expected[i].count, c.name);
            QVERIFY2(legend[i].label == c.expected[i].label, c.name);
            QVERIFY2(legend[i].colour == kindColour(legend[i].kind, orange), c.name);
        }
    }
}

QTEST_APPLESS_MAIN(TestKindColours)
#include "test_kind_colours.moc"
