// Links: Qt5::Core
// Real captures through tarvix-cli against an independent reference: every package the reference
// detected lies in a listed burst, and every bit row it sliced is among the rows demodulated there.
#include "clirun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

namespace {

constexpr double rate = 250000;  // every capture here, as their names say
constexpr double slack = 0.001;  // s: the reference's package times are where its level crossed

QString capture(const QString &name) { return QStringLiteral(TARVIX_CAPTURES "/") + name; }

QJsonObject reference()
{
    QFile file(capture(QStringLiteral("reference.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString inverted(QString bits)
{
    for (QChar &c : bits)
        c = c == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    return bits;
}

bool covers(const QJsonObject &record, double time)
{
    const double start = record.value(QStringLiteral("start")).toDouble() / rate;
    const double end = start + record.value(QStringLiteral("samples")).toDouble() / rate;
    return start - slack <= time && time <= end;
}

} // namespace

class TestCliCaptures : public QObject
{
    Q_OBJECT

private slots:
    void packagesAreBurstsWithTheirRows_data();
    void packagesAreBurstsWithTheirRows();
};

void TestCliCaptures::packagesAreBurstsWithTheirRows_data()
{
    QTest::addColumn<QString>("name");
    const QJsonObject all = reference();
    QVERIFY(!all.isEmpty());
    for (const QString &name : all.keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TestCliCaptures::packagesAreBurstsWithTheirRows()
{
    QFETCH(QString, name);
    const QJsonArray packages = reference().value(name).toObject().value(QStringLiteral("analyser")).toArray();
    QVERIFY(!packages.isEmpty());

    const Run bursts = runCli({QStringLiteral("bursts"), QStringLiteral("--json"), capture(name)});
    QCOMPARE(bursts.status, 0);
    const Run demod = runCli({QStringLiteral("demod"), QStringLiteral("--json"), capture(name)});
    QCOMPARE(demod.status, 0);
    const QVector<QJsonObject> listed = jsonLines(bursts.out);
    const QVector<QJsonObject> decoded = jsonLines(demod.out);

    for (const QJsonValue &value : packages) {
        const QJsonObject package = value.toObject();
        const double time = package.value(QStringLiteral("time_s")).toDouble();
        QVERIFY2(std::any_of(listed.begin(), listed.end(), [&](const QJsonObject &r) { return covers(r, time); }),
                 qPrintable(QStringLiteral("no burst at %1 s").arg(time)));
        // Which width or position means 1 is a convention: all rows as given, or all inverted.
        QStringList rows;
        for (const QJsonObject &r : decoded)
            if (covers(r, time))
                for (const QJsonValue &row : r.value(QStringLiteral("rows")).toArray())
                    rows << row.toString();
        const QJsonArray expected = package.value(QStringLiteral("rows")).toArray();
        const auto holdsAll = [&](bool invert) {
            return std::all_of(expected.begin(), expected.end(), [&](const QJsonValue &row) {
                return rows.contains(invert ? inverted(row.toString()) : row.toString());
            });
        };
        QVERIFY2(holdsAll(false) || holdsAll(true),
                 qPrintable(QStringLiteral("at %1 s: rows %2").arg(time).arg(rows.join(QLatin1Char(' ')))));
    }
}

QTEST_GUILESS_MAIN(TestCliCaptures)
#include "test_cli_captures.moc"
