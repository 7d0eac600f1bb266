// tarvix-cli as a user runs it: a separate process, its exit status, its one-line errors and its
// outputs, checked against what the window and the Session compute for the same block.
#include "blockexport.h"
#include "blockpictures.h"
#include "demolayout.h"
#include "doverview.h"
#include "mainwindow.h"
#include "overview.h"
#include "session.h"
#include "testfiles.h"
#include "windowtestmain.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(TARVIX_CLI), arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString demoFile(const QString &name) { return QStringLiteral(TARVIX_DEMO_DIR "/") + name; }

const QStringList demoFormat = {QStringLiteral("--format"), QStringLiteral("cs16"), QStringLiteral("-r"),
                                QString::number(DemoLayout::SampleRate)};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The column whose pixels are brightest (sum of green) over the whole picture.
int brightestColumn(const QImage &image)
{
    QVector<qint64> sums(image.width(), 0);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sums[x] += qGreen(line[x]);
    }
    return int(std::max_element(sums.begin(), sums.end()) - sums.begin());
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void infoDescribesRecordings();
    void renderShowsTheWindowsFrameData();
    void renderedPictureHasTheCarrierAtItsColumn();
    void renderedOverviewShowsTheBurstsAtTheirColumns();
    void exportWritesTheSessionsBlock();
    void failuresAreOneLineWithTheirStatus_data();
    void failuresAreOneLineWithTheirStatus();
    void failedRenderLeavesTheOutputAlone();
    void helpPerCommand();
    void findSearchesWholeRecordings();

private:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

void TestCli::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(TARVIX_CLI)).isExecutable());
}

void TestCli::infoDescribesRecordings()
{
    QVERIFY(writeFile(path(QStringLiteral("odd.raw")), QByteArray(4 * 1000 + 3, '\0')));
    const Run run = runCli(QStringList{QStringLiteral("info"), QStringLiteral("--json")} + demoFormat
                           + QStringList{demoFile(QStringLiteral("demo.sgn")), path(QStringLiteral("odd.raw"))});
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);

    const QJsonObject demo = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(demo.value(QStringLiteral("path")).toString(), demoFile(QStringLiteral("demo.sgn")));
    QCOMPARE(demo.value(QStringLiteral("format")).toString(), QStringLiteral("cs16"));
    QCOMPARE(demo.value(QStringLiteral("sample_rate")).toDouble(), double(DemoLayout::SampleRate));
    QVERIFY(demo.value(QStringLiteral("center_frequency")).isNull());
    QCOMPARE(demo.value(QStringLiteral("samples")).toDouble(), double(DemoLayout::SampleCount));
    QCOMPARE(demo.value(QStringLiteral("duration_s")).toDouble(), 10.0);
    QCOMPARE(demo.value(QStringLiteral("annotations")).toInt(), 0);
    const QJsonObject sources = demo.value(QStringLiteral("source")).toObject();
    QCOMPARE(sources.value(QStringLiteral("format")).toString(), QStringLiteral("option"));
    QCOMPARE(sources.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("option"));

    // The options hold for every file: 1000 whole 16-bit samples, the 3 trailing bytes ignored.
    const QJsonObject odd = QJsonDocument::fromJson(lines[1]).object();
    QCOMPARE(odd.value(QStringLiteral("samples")).toDouble(), 1000.0);

    // Plain text names the same things.
    const Run text = runCli(QStringList{QStringLiteral("info")} + demoFormat + QStringList{demoFile(QStringLiteral("demo.sgn"))});
    QCOMPARE(text.status, 0);
    QVERIFY(text.out.contains("format: cs16 (option)"));
    QVERIFY(text.out.contains("samples: 480000"));
    QVERIFY(text.out.contains("duration: 10.000 s"));
    QVERIFY(text.out.contains("centre frequency: none"));

    // A file that fails does not stop the others; its failure sets the status.
    const Run mixed = runCli(QStringList{QStringLiteral("info"), QStringLiteral("--json")} + demoFormat
                             + QStringList{path(QStringLiteral("odd.raw")), path(QStringLiteral("gone.raw")),
                                           demoFile(QStringLiteral("demo2.sgn"))});
    QCOMPARE(mixed.status, 3);
    QCOMPARE(mixed.out.trimmed().split('\n').size(), 2);
    QVERIFY(mixed.err.contains("gone.raw: no such file"));
}

void TestCli::renderShowsTheWindowsFrameData()
{
    // The window's frame data of a block, painted by the same picture code in this process...
    MainWindow window;
    window.openSignalFile(demoFile(QStringLiteral("demo.sgn")), DemoLayout::SampleRate);
    window.readBlock(100000, 50000);
    const QImage expected = sonogramPicture(window.currentFrameData(), 512, QSize(700, 90));

    // ... is what the command line paints from its own session, pixel for pixel.
    const QString out = path(QStringLiteral("sono.png"));
    const Run run = runCli(QStringList{QStringLiteral("render")} + demoFormat
                           + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--start"),
                                         QStringLiteral("100000"), QStringLiteral("--size"), QStringLiteral("50000"),
                                         QStringLiteral("--view"), QStringLiteral("sonogram"), QStringLiteral("--width"),
                                         QStringLiteral("700"), QStringLiteral("--height"), QStringLiteral("90"),
                                         QStringLiteral("-o"), out});
    QCOMPARE(run.status, 0);
    const QImage rendered(out);
    QCOMPARE(rendered.size(), QSize(700, 90));
    QCOMPARE(rendered.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}

void TestCli::renderedPictureHasTheCarrierAtItsColumn()
{
    // The demo's carrier sits at +6000 Hz of 48000: bin 256 + 64 of 512, spread over 1024 columns.
    const struct { const char *view; int width; int height; QStringList extra; int column; } cases[] = {
        {"sonogram", 1024, 300, {}, (256 + 64) * 2},
        {"spectrum", 512, 200, {}, 256 + 64},
        // Re-tuned to the carrier it moves to 0 Hz, the middle.
        {"sonogram", 512, 200, {QStringLiteral("--fc"), QStringLiteral("6000")}, 256},
        // Mirrored it moves to −6000 Hz.
        {"sonogram", 512, 200, {QStringLiteral("--inv")}, 256 - 64},
    };
    for (const auto &c : cases) {
        const QString out = path(QStringLiteral("carrier.png"));
        const Run run = runCli(QStringList{QStringLiteral("render")} + demoFormat + c.extra
                               + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--view"),
                                             QLatin1String(c.view), QStringLiteral("--width"), QString::number(c.width),
                                             QStringLiteral("--height"), QString::number(c.height),
                                             QStringLiteral("-o"), out});
        QCOMPARE(run.status, 0);
        const QImage picture(out);
        QCOMPARE(picture.size(), QSize(c.width, c.height));
        QCOMPARE(brightestColumn(picture.convertToFormat(QImage::Format_ARGB32)), c.column);
    }

    // All four views by default, at the size asked for.
    const QString all = path(QStringLiteral("all.png"));
    QCOMPARE(runCli(QStringList{QStringLiteral("render")} + demoFormat
                    + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("-o"), all})
                 .status,
             0);
    QCOMPARE(QImage(all).size(), QSize(1024, 768));
}

void TestCli::renderedOverviewShowsTheBurstsAtTheirColumns()
{
    // The whole demo at 500 samples a column; the block is the last 10000 samples, away from
    // every burst.
    constexpr int width = 960;
    constexpr int height = 100;
    constexpr qint64 blockStart = DemoLayout::SampleCount - 10000;
    const QString out = path(QStringLiteral("overview.png"));
    const Run run = runCli(QStringList{QStringLiteral("render")} + demoFormat
                           + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--view"),
                                         QStringLiteral("overview"), QStringLiteral("--start"), QString::number(blockStart),
                                         QStringLiteral("--size"), QStringLiteral("10000"), QStringLiteral("--width"),
                                         QString::number(width), QStringLiteral("--height"), QString::number(height),
                                         QStringLiteral("-o"), out});
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());
    const QImage picture = QImage(out).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), QSize(width, height));

    // How high a column's bar reaches: the first row from the top that is not background.
    auto barTop = [&](int x) {
        for (int y = 0; y < height; ++y)
            if (picture.pixel(x, y) != 0xFF000000u)
                return y;
        return height;
    };
    // The column that shows sample s: the one whose bins hold the sample's bin.
    auto columnOf = [&](qint64 s) {
        const int bin = overviewBinOf(s, DemoLayout::SampleCount, Overview::kMaxBins);
        int c = 0;
        while (c + 1 < width && bin >= int(qint64(c + 1) * Overview::kMaxBins / width))
            ++c;
        return c;
    };
    // Each burst is a run of tall bars that begins at the column of its first sample; between
    // bursts the carrier alone keeps the bars low.
    QVector<bool> burst(width, false);
    for (int start : DemoLayout::BurstStarts) {
        const int from = columnOf(start);
        const int to = columnOf(start + DemoLayout::BurstLength - 1);
        for (int x = from; x <= to; ++x) {
            burst[x] = true;
            QVERIFY2(barTop(x) < height / 4, qPrintable(QStringLiteral("column %1: bar from row %2").arg(x).arg(barTop(x))));
        }
    }
    const int blockFrom = int(blockStart * width / DemoLayout::SampleCount);
    for (int x = 0; x < blockFrom; ++x)
        if (!burst[x])
            QVERIFY2(barTop(x) > height * 3 / 4, qPrintable(QStringLiteral("column %1: bar from row %2").arg(x).arg(barTop(x))));
    // The block is highlighted, at its place.
    QVERIFY(picture.pixel(blockFrom, 0) != 0xFF000000u);
    QVERIFY(picture.pixel(width - 1, 0) != 0xFF000000u);
    QCOMPARE(picture.pixel(blockFrom - 2, 0), 0xFF000000u);

    // The window's strip at the same size, over the window's own background pass, looks the same.
    Recording recording;
    recording.path = demoFile(QStringLiteral("demo.sgn"));
    recording.resolution = ResolutionS16;
    recording.sampleRate = DemoLayout::SampleRate;
    Overview overview;
    QSignalSpy finished(&overview, &Overview::finished);
    overview.show(recording);
    QVERIFY(finished.count() > 0 || finished.wait(20000));
    DOverview strip;
    strip.resize(width, height);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    strip.setBins(overview.bins(), overview.sampleCount());
    strip.setBlockSpan(blockStart, 10000);
    QCOMPARE(strip.grab().toImage().convertToFormat(QImage::Format_ARGB32), picture);
}

void TestCli::exportWritesTheSessionsBlock()
{
    // The Session's block under the same Inv and shift, saved as Save Block saves it.
    Recording recording;
    recording.path = demoFile(QStringLiteral("demo.sgn"));
    recording.resolution = ResolutionS16;
    recording.sampleRate = DemoLayout::SampleRate;
    Session session;
    session.openRecording(recording);
    session.setInverted(true);
    session.setCenterFrequency(-1500.0);
    session.readBlock(DemoLayout::BurstStarts[1], 3001);
    const QString expected = path(QStringLiteral("expected.raw"));
    QCOMPARE(saveBlockAs16Bit(expected, session.block().constData(), session.block().size()).status,
             BlockSaveResult::Saved);

    const QString out = path(QStringLiteral("cli.raw"));
    const Run run = runCli(QStringList{QStringLiteral("export")} + demoFormat
                           + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--start"),
                                         QString::number(DemoLayout::BurstStarts[1]), QStringLiteral("--size"),
                                         QStringLiteral("3001"), QStringLiteral("--fc"), QStringLiteral("-1500"),
                                         QStringLiteral("--inv"), QStringLiteral("-o"), out});
    QCOMPARE(run.status, 0);
    const QByteArray bytes = fileBytes(out);
    QCOMPARE(bytes.size(), 3001 * 4);
    QCOMPARE(bytes, fileBytes(expected));

    // Without shift and Inv the export is the file's own bytes.
    QCOMPARE(runCli(QStringList{QStringLiteral("export")} + demoFormat
                    + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--start"), QStringLiteral("7"),
                                  QStringLiteral("--size"), QStringLiteral("100"), QStringLiteral("-o"), out})
                 .status,
             0);
    QCOMPARE(fileBytes(out), fileBytes(demoFile(QStringLiteral("demo.sgn"))).mid(7 * 4, 100 * 4));
}

void TestCli::failuresAreOneLineWithTheirStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QString demo = demoFile(QStringLiteral("demo.sgn"));
    const QString missing = QDir::temp().filePath(QStringLiteral("tarvix-no-such-recording.sgn"));
    const QString noFolder = QStringLiteral("/tarvix-no-such-folder/out.png");
    QTest::newRow("missing file") << (QStringList{QStringLiteral("info")} + demoFormat + QStringList{missing}) << 3
                                  << missing + QStringLiteral(": no such file");
    QTest::newRow("a folder") << (QStringList{QStringLiteral("info")} + demoFormat + QStringList{QStringLiteral(TARVIX_DEMO_DIR)})
                              << 3 << QStringLiteral("not a regular file");
    QTest::newRow("unknown format") << QStringList{QStringLiteral("info"), QStringLiteral("-r"), QStringLiteral("8000"), demo}
                                    << 4 << demo + QStringLiteral(": the sample format is not known");
    QTest::newRow("missing rate") << QStringList{QStringLiteral("render"), QStringLiteral("--format"), QStringLiteral("cs16"),
                                                 demo, QStringLiteral("-o"), noFolder}
                                  << 4 << QStringLiteral("the sample rate is not known");
    QTest::newRow("format word") << QStringList{QStringLiteral("info"), QStringLiteral("--format"), QStringLiteral("s16"), demo}
                                 << 2 << QStringLiteral("--format: \"s16\" is no sample format");
    QTest::newRow("unwritable output") << (QStringList{QStringLiteral("render")} + demoFormat + QStringList{demo, QStringLiteral("-o"), noFolder})
                                       << 5 << noFolder + QStringLiteral(": ");
    QTest::newRow("unwritable export") << (QStringList{QStringLiteral("export")} + demoFormat
                                           + QStringList{demo, QStringLiteral("--start"), QStringLiteral("0"), QStringLiteral("--size"),
                                                         QStringLiteral("10"), QStringLiteral("-o"), noFolder})
                                       << 5 << noFolder + QStringLiteral(": ");
    QTest::newRow("block past the end") << (QStringList{QStringLiteral("export")} + demoFormat
                                            + QStringList{demo, QStringLiteral("--start"), QStringLiteral("479990"),
                                                          QStringLiteral("--size"), QStringLiteral("11"), QStringLiteral("-o"), noFolder})
                                        << 2 << QStringLiteral("reaches past the end");
    // The overview reads no block, but the block it marks must lie in the file all the same.
    QTest::newRow("overview, block past the end")
        << (QStringList{QStringLiteral("render"), QStringLiteral("--view"), QStringLiteral("overview")} + demoFormat
            + QStringList{demo, QStringLiteral("--start"), QStringLiteral("480000"), QStringLiteral("-o"), noFolder})
        << 2 << QStringLiteral("past the last sample of 480000");
    QTest::newRow("overview, unwritable output")
        << (QStringList{QStringLiteral("render"), QStringLiteral("--view"), QStringLiteral("overview")} + demoFormat
            + QStringList{demo, QStringLiteral("-o"), noFolder})
        << 5 << noFolder + QStringLiteral(": ");
    QTest::newRow("fft size") << (QStringList{QStringLiteral("render"), QStringLiteral("--fft"), QStringLiteral("300")} + demoFormat
                                  + QStringList{demo, QStringLiteral("-o"), noFolder})
                              << 2 << QStringLiteral("--fft: 300 is not one of");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("render"), QStringLiteral("--colour"), demo} << 2
                                    << QStringLiteral("Unknown option 'colour'");
    QTest::newRow("missing preamble") << (QStringList{QStringLiteral("find"), QStringLiteral("--preamble"), missing} + demoFormat + QStringList{demo})
                                      << 2 << missing + QStringLiteral(": no such file");
    // A preamble of 3 bytes holds no sample.
    QVERIFY(writeFile(path(QStringLiteral("short.pre")), QByteArray(3, '\1')));
    QTest::newRow("empty preamble") << (QStringList{QStringLiteral("find"), QStringLiteral("--preamble"), path(QStringLiteral("short.pre"))}
                                        + demoFormat + QStringList{demo})
                                    << 2 << QStringLiteral("holds not one 16-bit I/Q sample");
    QTest::newRow("bursts, missing file") << (QStringList{QStringLiteral("bursts")} + demoFormat + QStringList{missing}) << 2
                                          << QStringLiteral("tarvix-cli bursts: ") + missing + QStringLiteral(": no such file");
    QTest::newRow("no command") << QStringList{QStringLiteral("draw")} << 2 << QStringLiteral("tarvix-cli draw: no such command");
}

void TestCli::failuresAreOneLineWithTheirStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run run = runCli(arguments);
    QCOMPARE(run.status, status);
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1, qPrintable(err));
    QVERIFY2(err.startsWith(QStringLiteral("tarvix-cli ")), qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(!QFile::exists(QStringLiteral("/tarvix-no-such-folder")));
}

void TestCli::failedRenderLeavesTheOutputAlone()
{
    const QString out = path(QStringLiteral("keep.png"));
    QVERIFY(writeFile(out, "an earlier picture"));
    const Run run = runCli(QStringList{QStringLiteral("render"), QStringLiteral("-r"), QStringLiteral("8000"),
                                       demoFile(QStringLiteral("demo.sgn")), QStringLiteral("-o"), out});
    QCOMPARE(run.status, 4);
    QCOMPARE(fileBytes(out), QByteArray("an earlier picture"));
    // No temporary file of a save is left beside it either.
    QCOMPARE(QDir(dir.path()).entryList(QStringList{QStringLiteral("keep.png*")}, QDir::Files),
             QStringList{QStringLiteral("keep.png")});
}

void TestCli::helpPerCommand()
{
    const struct { const char *command; const char *option; } cases[] = {
        {"info", "--json"}, {"render", "--view"}, {"find", "--preamble"}, {"export", "--sigmf"}, {"bursts", "--min-duration"}};
    for (const auto &c : cases) {
        const Run run = runCli(QStringList{QLatin1String(c.command), QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith(QByteArray("Usage: tarvix-cli ") + c.command));
        QVERIFY(run.out.contains(c.option));
        QVERIFY(run.out.contains("--format"));
    }
    const Run run = runCli(QStringList{QStringLiteral("--help")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains("render"));
    QVERIFY(run.out.contains("bursts"));
    QCOMPARE(runCli(QStringList()).status, 2);
}

void TestCli::findSearchesWholeRecordings()
{
    const QString demo = demoFile(QStringLiteral("demo.sgn"));
    const QStringList find = QStringList{QStringLiteral("find"), QStringLiteral("--preamble"),
                                         demoFile(QStringLiteral("preamble.pre"))} + demoFormat;
    Run run = runCli(find + QStringList{demo});
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1 + DemoLayout::BurstCount);
    QCOMPARE(lines.first(), QByteArray("path,position,time_s,score"));
    for (int k = 0; k < DemoLayout::BurstCount; ++k) {
        const QList<QByteArray> fields = lines.at(k + 1).split(',');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(QString::fromUtf8(fields.at(0)), demo);
        QCOMPARE(fields.at(1).toLongLong(), qint64(DemoLayout::BurstStarts[k]));
        QCOMPARE(fields.at(2), QByteArray::number(double(DemoLayout::BurstStarts[k]) / DemoLayout::SampleRate, 'f', 6));
        QVERIFY(fields.at(3).toDouble() > 0.9 && fields.at(3).toDouble() <= 1.0);
    }

    run = runCli(find + QStringList{QStringLiteral("--json"), demo});
    QCOMPARE(run.status, 0);
    lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), DemoLayout::BurstCount);
    QVERIFY(lines.first().startsWith('{'));
    QVERIFY(lines.first().contains("\"position\":" + QByteArray::number(DemoLayout::BurstStarts[0])));

    // A recording of silence holds nothing: exit status 1, the header alone.
    QVERIFY(writeFile(path(QStringLiteral("silence.raw")), QByteArray(4 * 100000, '\0')));
    run = runCli(find + QStringList{path(QStringLiteral("silence.raw"))});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray("path,position,time_s,score\n"));

    // The threshold is a score: above 0 and at most 1.
    run = runCli(find + QStringList{QStringLiteral("--threshold"), QStringLiteral("5"), demo});
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains("--threshold"));
    run = runCli(find + QStringList{QStringLiteral("--threshold"), QStringLiteral("0.99"), QStringLiteral("--tolerance"), demo});
    QVERIFY(run.status == 0 || run.status == 1);
}

TARVIX_WINDOW_TEST_MAIN(TestCli)
#include "test_cli.moc"
