// tarvix-cli as a user runs it: a separate process, its exit status, its one-line errors and its
// outputs, checked against what the window and the Session compute for the same block.
#include "clirun.h"
#include "blockexport.h"
#include "blockpictures.h"
#include "colourmap.h"
#include "demolayout.h"
#include "doverview.h"
#include "fieldrecordings.h"
#include "filenamecodec.h"
#include "mainwindow.h"
#include "overview.h"
#include "packetrecording.h"
#include "session.h"
#include "testfiles.h"
#include "windowtestmain.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString demoFile(const QString &name) { return QStringLiteral(TARVIX_DEMO_DIR "/") + name; }

const QStringList demoFormat = {QStringLiteral("--format"), QStringLiteral("cs16"), QStringLiteral("-r"),
                                QString::number(DemoLayout::SampleRate)};

// The column whose pixels are brightest (sum of green) over the whole picture.
int brightestColumn(const QImage &image)
{
    // Sums only the green channel of each column, in qint64 so a tall picture cannot overflow.
    // Each line is read as QRgb, so callers convert to Format_ARGB32 first.
    QVector<qint64> sums(image.width(), 0);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sums[x] += qGreen(line[x]);
    }
    // std::max_element returns the first of equal maxima, so a tie goes to the leftmost column.
    return int(std::max_element(sums.begin(), sums.end()) - sums.begin());
}

// The records of CSV text as RFC 4180 reads them: quoted fields may hold commas, quotes
// (doubled), carriage returns and line feeds; outside quotes a CR, an LF or both end a record.
QVector<QStringList> csvRecords(const QString &text)
{
    // Records are added only at a CR or LF outside quotes, so text must end in a line break for
    // its last record to count. An empty line yields a record of one empty field.
    QVector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Walks the text once, one character at a time. The state is whether a quoted field is open,
    // plus the record and field built so far.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote and consumes both characters:
            // "a""b" reads as a"b. A single quote closes the quoting.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            // The quote is dropped, and everything up to the closing quote, including commas and
            // line breaks, joins the field.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            // An unquoted comma ends the field. A quoted field holding a comma, such as "a,b",
            // reaches here only after its closing quote.
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line end. A lone CR or a lone LF also ends a record, so "x\ry\n"
            // gives two records.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // The last field is appended to the record before the record is stored. The record is
            // then cleared for the next line.
            records << (record << field);
            record.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return records;
}

// A cu8 recording at 250 kHz: noise and the same on-off keyed packet three times, a short pulse
// (400 µs) for 1 and a long one (1200 µs) for 0 in a period of 1600 µs, 20 kHz off the centre.
QByteArray keyedRecording(const QString &packet, QVector<qint64> &starts)
{
    // At 250000 samples a second, a symbol period of 400 samples is 1600 µs. The 100-sample pulse
    // of a 1 is 400 µs and the 300-sample pulse of a 0 is 1200 µs.
    constexpr double rate = 250000, period = 400;
    // A fixed seed makes the noise, and so the whole file, the same on every run.
    PacketRecording::Random random(11);
    const qint64 count = 175000;
    // The packet starts are handed back through starts, so the test can compare the decoded
    // positions with them. A 24-symbol packet spans 9600 samples, so the three packets never
    // overlap.
    starts = {25000, 75000, 125000};
    QByteArray bytes(int(2 * count), '\0');
    for (qint64 k = 0; k < count; ++k) {
        // Holds 1.0 while sample k lies inside the pulse of a symbol of any packet, and 0.0
        // otherwise.
        double on = 0.0;
        for (qint64 start : starts) {
            const qint64 n = k - start;
            // n is the sample's offset into this packet, and only offsets inside the packet's
            // packet.size() × 400 samples count.
            if (n >= 0 && n < qint64(packet.size() * period)) {
                // n / period is the symbol index. For example, n = 1250 is in symbol 3, 50 samples
                // into it.
                const qint64 symbol = qint64(n / period);
                // The carrier is on for the first 100 samples of a '1' symbol and the first 300 of
                // any other. In the example above, whether the pulse is on depends on what symbol
                // 3 is.
                on = double(n - symbol * period) < (packet.at(int(symbol)) == QLatin1Char('1') ? 100 : 300) ? 1.0 : 0.0;
            }
        }
        // The phase turns by 2π × 20000 / 250000 per sample, which puts the carrier 20 kHz above
        // the centre.
        const double phase = 2 * 3.14159265358979 * 20000.0 / rate * double(k);
        // 127.5 is the middle of an unsigned byte. The burst adds amplitude 60 on top of the
        // noise, and qBound keeps the rounded value within 0..255.
        bytes[int(2 * k)] = char(qBound(0, int(std::lround(127.5 + 60 * on * std::cos(phase) + 4 * random.gaussian())), 255));
        bytes[int(2 * k + 1)] = char(qBound(0, int(std::lround(127.5 + 60 * on * std::sin(phase) + 4 * random.gaussian())), 255));
    }
    return bytes;
}

} // namespace

// Each slot starts tarvix-cli as a separate process through runCli. It checks the exit status, the
// standard output or output file, and standard error, often against the picture or bytes computed
// in this process by MainWindow, Session or the picture functions.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void infoDescribesRecordings();
    void renderShowsTheWindowsFrameData();
    void renderedPictureHasTheCarrierAtItsColumn();
    void renderedOverviewShowsTheBurstsAtTheirColumns();
    void renderedDetectorFollowsTheMode();
    void renderedPicturesCarryRulers();
    void renderedOverviewStripWithMarkersAndRuler();
    void renderedColourMapBrightnessAndContrast();
    void exportWritesTheSessionsBlock();
    void failuresAreOneLineWithTheirStatus_data();
    void failuresAreOneLineWithTheirStatus();
    void memoryLimitEndsAsStatus7();
    void failedRenderLeavesTheOutputAlone();
    void pipesAndDevicesAreWrittenInPlace();
    void helpPerCommand();
    void findSearchesWholeRecordings();
    void findOutputsParseBackWhateverThePath();
    void infoReadsANameByItsBytes();
    void infoCountsSkippedAnnotations();
    void demodDecodesEveryBurstOrOneSpan();

private:
    // All outputs and made-up recordings go into this temporary folder, which is removed with the
    // test object.
    QTemporaryDir dir;
    // The absolute name of a file in the temporary folder. The file need not exist.
    QString path(const QString &name) const { return dir.filePath(name); }
    // The files of the inputs folder as they were made, which no command may change.
    QMap<QString, QByteArray> inputsAsMade;
    // Builds the inputs folder only once, because the data function that uses it may run again.
    void makeInputs();
};

void TestCli::initTestCase()
{
    // As the program does: names that are not UTF-8 are passed on and read back by their bytes.
    useLosslessFileNames();
    // Without a usable temporary folder every output path would be wrong, so the test stops at
    // once.
    QVERIFY(dir.isValid());
    // TARVIX_CLI is the program under test. Every slot runs it, so the test checks here that it
    // can be run.
    QVERIFY(QFileInfo(QStringLiteral(TARVIX_CLI)).isExecutable());
}

void TestCli::infoDescribesRecordings()
{
    QVERIFY(writeFile(path(QStringLiteral("odd.raw")), QByteArray(4 * 1000 + 3, '\0')));
    // With --json, info prints one line per file, in argument order. Both files take the options'
    // format and rate.
    const Run run = runCli(QStringList{QStringLiteral("info"), QStringLiteral("--json")} + demoFormat
                           + QStringList{demoFile(QStringLiteral("demo.sgn")), path(QStringLiteral("odd.raw"))});
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());
    // trimmed drops the final newline, so the split gives exactly one entry per file.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);

    const QJsonObject demo = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(demo.value(QStringLiteral("path")).toString(), demoFile(QStringLiteral("demo.sgn")));
    QCOMPARE(demo.value(QStringLiteral("format")).toString(), QStringLiteral("cs16"));
    QCOMPARE(demo.value(QStringLiteral("sample_rate")).toDouble(), double(DemoLayout::SampleRate));
    // No centre frequency was given, so JSON has null rather than 0.
    QVERIFY(demo.value(QStringLiteral("center_frequency")).isNull());
    QCOMPARE(demo.value(QStringLiteral("samples")).toDouble(), double(DemoLayout::SampleCount));
    // 480000 samples at 48000 samples a second gives the 10 s.
    QCOMPARE(demo.value(QStringLiteral("duration_s")).toDouble(), 10.0);
    QCOMPARE(demo.value(QStringLiteral("annotations")).toInt(), 0);
    // source records where each value came from. Here both came from the command-line options.
    const QJsonObject sources = demo.value(QStringLiteral("source")).toObject();
    QCOMPARE(sources.value(QStringLiteral("format")).toString(), QStringLiteral("option"));
    QCOMPARE(sources.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("option"));

    // The options hold for every file: 1000 whole 16-bit samples, the 3 trailing bytes ignored.
    const QJsonObject odd = QJsonDocument::fromJson(lines[1]).object();
    // The 3 trailing bytes do not make a sample, so only 1000 are counted.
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
    // Status 3 comes from the missing file. The other two files still produce their lines, and the
    // error line names the missing one.
    QCOMPARE(mixed.status, 3);
    QCOMPARE(mixed.out.trimmed().split('\n').size(), 2);
    QVERIFY(mixed.err.contains("gone.raw: no such file"));
}

void TestCli::renderShowsTheWindowsFrameData()
{
    // The window's frame data of a block, painted by the same picture code in this process...
    MainWindow window;
    // The window reads the same demo at the same rate. Its frame data is the reference for the
    // command line.
    window.openSignalFile(demoFile(QStringLiteral("demo.sgn")), DemoLayout::SampleRate);
    // Block of 50000 samples from sample 100000, the same span the command line is given below.
    window.readBlock(100000, 50000);
    // Paints the frame data with a 512-point transform into 700 × 90, the size asked of the
    // command line.
    const QImage expected = sonogramPicture(window.currentFrameData(), 512, QSize(700, 90));

    // ... is what the command line paints from its own session, pixel for pixel.
    const QString out = path(QStringLiteral("sono.png"));
    // --no-rulers leaves only the plot, so the picture can equal what sonogramPicture paints.
    const Run run = runCli(QStringList{QStringLiteral("render")} + demoFormat
                           + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--start"),
                                         QStringLiteral("100000"), QStringLiteral("--size"), QStringLiteral("50000"),
                                         QStringLiteral("--view"), QStringLiteral("sonogram"), QStringLiteral("--width"),
                                         QStringLiteral("700"), QStringLiteral("--height"), QStringLiteral("90"),
                                         QStringLiteral("--no-rulers"), QStringLiteral("-o"), out});
    QCOMPARE(run.status, 0);
    const QImage rendered(out);
    QCOMPARE(rendered.size(), QSize(700, 90));
    // A PNG may load in a different format from the painted image, so both are converted before
    // the pixel comparison.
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
    // Every case writes the same file, so each run replaces the picture of the previous case.
    for (const auto &c : cases) {
        // The shared output path is overwritten by each case before it is read.
        const QString out = path(QStringLiteral("carrier.png"));
        // c.extra comes before the input file, so --fc and --inv are accepted ahead of the file
        // name.
        const Run run = runCli(QStringList{QStringLiteral("render")} + demoFormat + c.extra
                               + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--view"),
                                             QLatin1String(c.view), QStringLiteral("--width"), QString::number(c.width),
                                             QStringLiteral("--height"), QString::number(c.height),
                                             QStringLiteral("--no-rulers"), QStringLiteral("-o"), out});
        QCOMPARE(run.status, 0);
        const QImage picture(out);
        QCOMPARE(picture.size(), QSize(c.width, c.height));
        // 6000 / 48000 × 512 = 64 bins above the middle bin 256. Spread over 1024 columns, each
        // bin takes 2, so the carrier is at column 640.
        QCOMPARE(brightestColumn(picture.convertToFormat(QImage::Format_ARGB32)), c.column);
    }

    // All four views by default, at the size asked for.
    const QString all = path(QStringLiteral("all.png"));
    // With no --view and no size, all four views are drawn at the default 1024 × 768.
    QCOMPARE(runCli(QStringList{QStringLiteral("render")} + demoFormat
                    + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("-o"), all})
                 .status,
             0);
    QCOMPARE(QImage(all).size(), QSize(1024, 768));
}

void TestCli::renderedDetectorFollowsTheMode()
{
    // The window's block in each detector mode, painted here, is what the command line paints;
    // the correlation is that of the window's preamble search of the block.
    MainWindow window;
    window.openSignalFile(demoFile(QStringLiteral("demo.sgn")), DemoLayout::SampleRate);
    // The window's block runs from 0 for 60000 samples. The command line gives only --size, so its
    // default start must be 0 for the pictures to agree.
    window.readBlock(0, 60000);
    Session &session = window.currentSession();
    session.setPreambleFile(demoFile(QStringLiteral("preamble.pre")));
    // The search must find the preamble, or there would be no correlation trace for the
    // correlation mode to paint.
    QCOMPARE(session.searchPreamble().status, PreambleSearchOutcome::Found);
    const QSize size(400, 120);
    const struct { const char *word; DetectorMode mode; } cases[] = {
        {"amplitude", DetectorMode::Amplitude}, {"frequency", DetectorMode::Frequency},
        {"phase", DetectorMode::Phase}, {"correlation", DetectorMode::Correlation}};
    QVector<QImage> pictures;
    for (const auto &c : cases) {
        // Each expected picture uses the window's block. The correlation trace is passed in every
        // mode, and the mode decides what is drawn.
        const QImage expected = detectorPicture(window.currentBlock(), c.mode, session.correlationTrace(), size);
        const QString out = path(QStringLiteral("detector.png"));
        const Run run = runCli(QStringList{QStringLiteral("render")} + demoFormat
                               + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--size"),
                                             QStringLiteral("60000"), QStringLiteral("--view"), QStringLiteral("detector"),
                                             QStringLiteral("--detector"), QLatin1String(c.word), QStringLiteral("--preamble"),
                                             demoFile(QStringLiteral("preamble.pre")), QStringLiteral("--width"),
                                             QStringLiteral("400"), QStringLiteral("--height"), QStringLiteral("120"),
                                             QStringLiteral("--no-rulers"), QStringLiteral("-o"), out});
        QCOMPARE(run.status, 0);
        const QImage rendered = QImage(out).convertToFormat(QImage::Format_ARGB32);
        // The mode's word is passed as the failure message, so a mismatch names the mode.
        QVERIFY2(rendered == expected.convertToFormat(QImage::Format_ARGB32), c.word);
        // No two modes may give the same picture, which shows that --detector is not ignored.
        QVERIFY2(!pictures.contains(rendered), c.word);
        pictures.append(rendered);
    }
}

namespace {

// Compared exactly, pixel for pixel. The rulers must be drawn with exactly this colour for the
// scans below to find the plot's edges.
constexpr QRgb rulerGround = 0xFF1E1E1A;  // the rulers' background, as beside the window's views
// The only colour of ticks and labels, so counting it counts the ruler's drawing.
constexpr QRgb rulerInk = 0xFFB4B4AA;

// Pixels of the ruler's ink inside rect.
int inkIn(const QImage &image, const QRect &rect)
{
    int ink = 0;
    // The rectangle is clipped to the picture. A rectangle that lies wholly outside, or has a
    // width or height of zero or less, counts nothing.
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixel(x, y) == rulerInk;
    return ink;
}

} // namespace

// The sonogram with its rulers: the frequency ruler above with the 0 kHz tick over the middle of
// the plot and its label above the tick, the time ruler at the left with the 0 tick at the top
// row; the plot between them is the plain picture of the plot's size. Without rulers nothing of
// the rulers is drawn.
void TestCli::renderedPicturesCarryRulers()
{
    // The command for a 60000-sample sonogram. Each run below adds its own size and output.
    const QStringList sonogram = QStringList{QStringLiteral("render")} + demoFormat
                                 + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--size"), QStringLiteral("60000"),
                                               QStringLiteral("--view"), QStringLiteral("sonogram")};
    const QString out = path(QStringLiteral("ruled.png"));
    QCOMPARE(runCli(sonogram + QStringList{QStringLiteral("--width"), QStringLiteral("700"), QStringLiteral("--height"),
                                           QStringLiteral("300"), QStringLiteral("-o"), out}).status, 0);
    const QImage ruled = QImage(out).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(ruled.size(), QSize(700, 300));
    // Where the plot begins: the first column (and row) that is not the rulers' background.
    int left = 0;
    // Along row 150, the plot begins at the first pixel that is not the ruler background.
    while (left < 700 && ruled.pixel(left, 150) == rulerGround)
        ++left;
    int top = 0;
    // Going down column 400, every row of background or ink belongs to the ruler above. Black
    // stops the scan because black is part of the plot.
    while (top < 300 && ruled.pixel(400, top) != 0xFF000000u && (ruled.pixel(400, top) == rulerGround || ruled.pixel(400, top) == rulerInk))
        ++top;
    // The bounds only check that a ruler of sensible size was found. The value is printed when it
    // is not.
    QVERIFY2(left >= 30 && left <= 120, qPrintable(QString::number(left)));
    QVERIFY2(top >= 10 && top <= 30, qPrintable(QString::number(top)));
    // The plot spans from left to 700, and 0 Hz is at its centre. For example, left = 60 gives
    // middle = 60 + 320 = 380.
    const int middle = left + (700 - left) / 2;  // 0 Hz: half the band from its left edge
    // The tick stands in the ruler row just above the plot.
    QCOMPARE(ruled.pixel(middle, top - 1), rulerInk);
    // The label sits in a 13-pixel band centred on the tick, ending 6 rows above the plot's top.
    QVERIFY(inkIn(ruled, QRect(middle - 6, 0, 13, top - 6)) > 5);   // its label "0"
    // The 0 s tick is in the ruler column just left of the plot, on the plot's first row.
    QCOMPARE(ruled.pixel(left - 1, top), rulerInk);                    // the 0 s tick
    QVERIFY(inkIn(ruled, QRect(0, top, left - 6, 10)) > 5);            // its label
    // Neither ruler reaches into the corner above the time ruler and left of the frequency ruler.
    QVERIFY(inkIn(ruled, QRect(0, 0, left, top)) == 0);                // the corner stays empty

    const QString plainOut = path(QStringLiteral("plain.png"));
    // The same block painted without rulers at exactly the plot's size.
    QCOMPARE(runCli(sonogram + QStringList{QStringLiteral("--width"), QString::number(700 - left), QStringLiteral("--height"),
                                           QString::number(300 - top), QStringLiteral("--no-rulers"), QStringLiteral("-o"), plainOut})
                 .status,
             0);
    const QImage plain = QImage(plainOut).convertToFormat(QImage::Format_ARGB32);
    // The plot area of the ruled picture equals the plain picture pixel for pixel. So the rulers
    // only add space and do not rescale the plot.
    QCOMPARE(ruled.copy(left, top, 700 - left, 300 - top), plain);
    // The plot never uses the ruler colours, so the scans for left and top could not have stopped
    // inside the plot.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            QVERIFY(plain.pixel(x, y) != rulerGround && plain.pixel(x, y) != rulerInk);

    // The detector's time ruler below it reads 0 at the left edge and the block's 1.25 s on.
    const QString detectorOut = path(QStringLiteral("detector-ruled.png"));
    // The detector view has its time ruler below the plot instead of at the left.
    QCOMPARE(runCli(QStringList{QStringLiteral("render")} + demoFormat
                    + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--size"), QStringLiteral("60000"),
                                  QStringLiteral("--view"), QStringLiteral("detector"), QStringLiteral("--width"), QStringLiteral("500"),
                                  QStringLiteral("--height"), QStringLiteral("120"), QStringLiteral("-o"), detectorOut}).status,
             0);
    const QImage detector = QImage(detectorOut).convertToFormat(QImage::Format_ARGB32);
    // Going up column 250 from the last row, rows of background or ink belong to the ruler.
    int bottom = 119;
    while (bottom > 0 && (detector.pixel(250, bottom) == rulerGround || detector.pixel(250, bottom) == rulerInk))
        --bottom;
    QVERIFY2(bottom >= 90 && bottom < 110, qPrintable(QString::number(bottom)));
    // The 0 tick is on column 0, the row just below the plot.
    QCOMPARE(detector.pixel(0, bottom + 1), rulerInk);                // the 0 tick on the first column
    // The "0.0" label is drawn inside the picture, starting at column 0, rather than centred on
    // the tick and cut off.
    QVERIFY(inkIn(detector, QRect(0, bottom + 6, 20, 14)) > 5);       // "0.0", moved inside
    // The block is 60000 / 48000 = 1.25 s long over 500 columns, so 1 s falls at column 400.
    QCOMPARE(detector.pixel(int(500 * 1.0 / 1.25), bottom + 1), rulerInk);  // 1 s of the 1.25 s block
}

// The overview at its default size: a 1600 × 160 strip, the demo's markers as ticks in their
// colours at their columns (the block away from them), and the time ruler below, to the
// recording's 10 s.
void TestCli::renderedOverviewStripWithMarkersAndRuler()
{
    const QString out = path(QStringLiteral("strip.png"));
    // The block starts at sample 400000 for 10000 samples, past every marker. Its highlight
    // therefore cannot cover the marker columns checked below.
    const Run run = runCli(QStringList{QStringLiteral("render")} + demoFormat
                           + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--view"), QStringLiteral("overview"),
                                         QStringLiteral("--start"), QStringLiteral("400000"), QStringLiteral("--size"),
                                         QStringLiteral("10000"), QStringLiteral("-o"), out});
    QCOMPARE(run.status, 0);
    const QImage strip = QImage(out).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(strip.size(), QSize(1600, 160));
    // The markers' sample positions and colours, as the demo's marker file gives them.
    const struct { qint64 sample; QRgb colour; } markers[] = {
        {40000, 0xFFFF0000}, {120000, 0xFF00A0FF}, {230000, 0xFFFF0000}, {310000, 0xFF00A0FF}};  // demo.pos
    for (const auto &m : markers) {
        // A sample maps to the column sample × 1600 / 480000, rounded down. For example, 40000 →
        // 133 and 230000 → 766.
        const int x = int(m.sample * 1600 / DemoLayout::SampleCount);
        QCOMPARE(strip.pixel(x, 0), m.colour);
        // The marker colour at row 0 and row 20 shows that each tick runs down from the top of the
        // strip.
        QCOMPARE(strip.pixel(x, 20), m.colour);
    }
    // Going up column 800 from the bottom, rulerTop ends at the first row of the ruler band.
    int rulerTop = 159;
    while (rulerTop > 0 && (strip.pixel(800, rulerTop - 1) == rulerGround || strip.pixel(800, rulerTop - 1) == rulerInk))
        --rulerTop;
    QVERIFY2(rulerTop > 130 && rulerTop < 150, qPrintable(QString::number(rulerTop)));
    // Ticks every 0.5 s of the 10 s: 80 pixels apart, from the first column to the last.
    for (int x : {0, 80, 800, 1520})
        QVERIFY2(strip.pixel(x, rulerTop) == rulerInk, qPrintable(QString::number(x)));
    // The last 60 columns of the ruler band hold ink, which is the last label and the unit.
    QVERIFY(inkIn(strip, QRect(1540, rulerTop, 60, 160 - rulerTop)) > 5);  // the unit and the last label

    // Without rulers the strip fills the picture.
    QCOMPARE(runCli(QStringList{QStringLiteral("render")} + demoFormat
                    + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--view"), QStringLiteral("overview"),
                                  QStringLiteral("--no-rulers"), QStringLiteral("-o"), out}).status,
             0);
    // The same file is rewritten by the run without rulers.
    const QImage bare = QImage(out).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(bare.size(), QSize(1600, 160));
    // No ink at all: without rulers the strip is drawn over the full 1600 × 160.
    QCOMPARE(inkIn(bare, bare.rect()), 0);
}

// --colour-map paints the sonogram in the map's colours; --brightness and --auto-contrast change
// the levels as the View menu's do.
void TestCli::renderedColourMapBrightnessAndContrast()
{
    // Every look is the same 512 × 100 sonogram without rulers, so only the options under test
    // differ between runs.
    const QStringList sonogram = QStringList{QStringLiteral("render")} + demoFormat
                                 + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--size"), QStringLiteral("60000"),
                                               QStringLiteral("--view"), QStringLiteral("sonogram"), QStringLiteral("--no-rulers"),
                                               QStringLiteral("--width"), QStringLiteral("512"), QStringLiteral("--height"),
                                               QStringLiteral("100")};
    // Removes the earlier picture first, so a run that fails cannot leave a stale picture to
    // compare. A failed run yields a null image.
    const auto render = [&](const QStringList &extra) {
        const QString out = path(QStringLiteral("look.png"));
        QFile::remove(out);
        const Run run = runCli(sonogram + extra + QStringList{QStringLiteral("-o"), out});
        return run.status == 0 ? QImage(out).convertToFormat(QImage::Format_ARGB32) : QImage();
    };
    const QImage classic = render({});
    QVERIFY(!classic.isNull());
    // Asking for classic gives the same picture as asking for nothing, so classic is the default.
    QCOMPARE(render({QStringLiteral("--colour-map"), QStringLiteral("classic")}), classic);
    // The map name is accepted in capitals.
    const QImage viridis = render({QStringLiteral("--colour-map"), QStringLiteral("VIRIDIS")});
    QVERIFY(viridis != classic);
    // The Viridis palette from the same colourMapPalette, with black for both extra colours.
    const QVector<QRgb> table = colourMapPalette(ColourMap::Viridis, Qt::black, Qt::black);
    // Every third pixel in both directions must be one of the palette's colours, so the whole
    // sonogram is painted from that map.
    for (int y = 0; y < viridis.height(); y += 3)
        for (int x = 0; x < viridis.width(); x += 3)
            QVERIFY(table.contains(viridis.pixel(x, y)));
    QVERIFY(render({QStringLiteral("--colour-map"), QStringLiteral("grey")}) != viridis);
    // A brightness of −100 is inside the accepted range, while 101 is refused in the failure
    // table.
    const QImage darker = render({QStringLiteral("--brightness"), QStringLiteral("-100")});
    const QImage contrast = render({QStringLiteral("--auto-contrast")});
    // The null checks fail first if a run failed, before the pictures are compared.
    QVERIFY(!darker.isNull() && darker != classic);
    QVERIFY(!contrast.isNull() && contrast != classic && contrast != darker);
}

void TestCli::renderedOverviewShowsTheBurstsAtTheirColumns()
{
    // The whole demo at 500 samples a column; the block is the last 10000 samples, away from
    // every burst.
    constexpr int width = 960;
    constexpr int height = 100;
    // 480000 − 10000 = 470000, so the block covers the recording's last 10000 samples.
    constexpr qint64 blockStart = DemoLayout::SampleCount - 10000;
    const QString out = path(QStringLiteral("overview.png"));
    // A copy without the demo's marker file: only the bars are looked at here.
    const QString plain = path(QStringLiteral("unmarked.sgn"));
    // QFile::copy does not overwrite, so any earlier copy is removed first.
    QFile::remove(plain);
    QVERIFY(QFile::copy(demoFile(QStringLiteral("demo.sgn")), plain));
    // The recording is 480000 samples and the picture 960 columns wide, so each column covers 500
    // samples.
    const Run run = runCli(QStringList{QStringLiteral("render")} + demoFormat
                           + QStringList{plain, QStringLiteral("--no-rulers"), QStringLiteral("--view"),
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
        // Steps right while the bin is at or beyond the next column's first bin. The loop stops at
        // the last column.
        while (c + 1 < width && bin >= int(qint64(c + 1) * Overview::kMaxBins / width))
            ++c;
        return c;
    };
    // Each burst is a run of tall bars that begins at the column of its first sample; between
    // bursts the carrier alone keeps the bars low.
    QVector<bool> burst(width, false);
    // Every column from a burst's first to its last sample must have a bar that starts within the
    // top quarter of the picture.
    for (int start : DemoLayout::BurstStarts) {
        const int from = columnOf(start);
        const int to = columnOf(start + DemoLayout::BurstLength - 1);
        for (int x = from; x <= to; ++x) {
            // Marks the burst columns so the check below leaves them out.
            burst[x] = true;
            QVERIFY2(barTop(x) < height / 4, qPrintable(QStringLiteral("column %1: bar from row %2").arg(x).arg(barTop(x))));
        }
    }
    // 470000 × 960 / 480000 = 940, the block's first column.
    const int blockFrom = int(blockStart * width / DemoLayout::SampleCount);
    // Columns left of the block that hold no burst must have bars that start in the bottom
    // quarter.
    for (int x = 0; x < blockFrom; ++x)
        if (!burst[x])
            QVERIFY2(barTop(x) > height * 3 / 4, qPrintable(QStringLiteral("column %1: bar from row %2").arg(x).arg(barTop(x))));
    // The block is highlighted, at its place.
    QVERIFY(picture.pixel(blockFrom, 0) != 0xFF000000u);
    QVERIFY(picture.pixel(width - 1, 0) != 0xFF000000u);
    // Two columns before the block are still black, so the highlight does not reach much beyond
    // the block.
    QCOMPARE(picture.pixel(blockFrom - 2, 0), 0xFF000000u);

    // The window's strip at the same size, over the window's own background pass, looks the same.
    Recording recording;
    recording.path = demoFile(QStringLiteral("demo.sgn"));
    recording.resolution = ResolutionS16;
    recording.sampleRate = DemoLayout::SampleRate;
    Overview overview;
    // The spy is set up before show, so a finished signal sent during show is still counted.
    QSignalSpy finished(&overview, &Overview::finished);
    overview.show(recording);
    // If the bins were finished during show, there is nothing to wait for. Otherwise the test
    // waits up to 20 s.
    QVERIFY(finished.count() > 0 || finished.wait(20000));
    // The strip widget must be shown and exposed before grab paints it as it appears in the
    // window.
    DOverview strip;
    strip.resize(width, height);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    // The strip gets the Overview's bins and sample count, and the same block span as the command
    // line.
    strip.setBins(overview.bins(), overview.sampleCount());
    strip.setBlockSpan(blockStart, 10000);
    // The window's strip and the command line's picture must agree pixel for pixel.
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
    // The Session is opened the way the window opens a recording: 16-bit samples at the demo's
    // rate.
    session.openRecording(recording);
    // Inversion and the −1500 Hz shift are set before the block is read, matching --inv and --fc
    // on the command line.
    session.setInverted(true);
    session.setCenterFrequency(-1500.0);
    // 3001 samples from the second burst's start. The count is odd, so any off-by-one in the
    // export length changes the byte count.
    session.readBlock(DemoLayout::BurstStarts[1], 3001);
    const QString expected = path(QStringLiteral("expected.raw"));
    // The expected bytes are what Save Block writes for the Session's block.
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
    // Each sample is 4 bytes, so 3001 samples are 12004 bytes.
    QCOMPARE(bytes.size(), 3001 * 4);
    QCOMPARE(bytes, fileBytes(expected));

    // Without shift and Inv the export is the file's own bytes.
    QCOMPARE(runCli(QStringList{QStringLiteral("export")} + demoFormat
                    + QStringList{demoFile(QStringLiteral("demo.sgn")), QStringLiteral("--start"), QStringLiteral("7"),
                                  QStringLiteral("--size"), QStringLiteral("100"), QStringLiteral("-o"), out})
                 .status,
             0);
    // Without shift or inversion the output is the file's bytes from byte 28 (7 × 4) for 400
    // bytes.
    QCOMPARE(fileBytes(out), fileBytes(demoFile(QStringLiteral("demo.sgn"))).mid(7 * 4, 100 * 4));
}

void TestCli::failuresAreOneLineWithTheirStatus_data()
{
    // Each row gives the arguments, the expected exit status, and text the single error line must
    // contain.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QString demo = demoFile(QStringLiteral("demo.sgn"));
    // A name in the system's temporary folder that is expected not to exist.
    const QString missing = QDir::temp().filePath(QStringLiteral("tarvix-no-such-recording.sgn"));
    // A folder at the root that cannot be created. Many rows use it as -o so that writing the
    // output is bound to fail, and the failing test slot checks that the folder was never made.
    const QString noFolder = QStringLiteral("/tarvix-no-such-folder/out.png");
    QTest::newRow("missing file") << (QStringList{QStringLiteral("info")} + demoFormat + QStringList{missing}) << 3
                                  << missing + QStringLiteral(": no such file");
    // The demo folder itself as input: a name that exists but is not a regular file. It still gets
    // status 3.
    QTest::newRow("a folder") << (QStringList{QStringLiteral("info")} + demoFormat + QStringList{QStringLiteral(TARVIX_DEMO_DIR)})
                              << 3 << QStringLiteral("not a regular file");
    // There is no --format, and nothing else gives the format of demo.sgn, so the status is 4.
    QTest::newRow("unknown format") << QStringList{QStringLiteral("info"), QStringLiteral("-r"), QStringLiteral("8000"), demo}
                                    << 4 << demo + QStringLiteral(": the sample format is not known");
    // The rate is missing and the output folder does not exist. Status 4 shows that the rate is
    // checked before the output is written.
    QTest::newRow("missing rate") << QStringList{QStringLiteral("render"), QStringLiteral("--format"), QStringLiteral("cs16"),
                                                 demo, QStringLiteral("-o"), noFolder}
                                  << 4 << QStringLiteral("the sample rate is not known");
    QTest::newRow("format word") << QStringList{QStringLiteral("info"), QStringLiteral("--format"), QStringLiteral("s16"), demo}
                                 << 2 << QStringLiteral("--format: \"s16\" is no sample format");
    // The message after ": " comes from the system, so only the name and the colon are compared.
    QTest::newRow("unwritable output") << (QStringList{QStringLiteral("render")} + demoFormat + QStringList{demo, QStringLiteral("-o"), noFolder})
                                       << 5 << noFolder + QStringLiteral(": ");
    QTest::newRow("unwritable export") << (QStringList{QStringLiteral("export")} + demoFormat
                                           + QStringList{demo, QStringLiteral("--start"), QStringLiteral("0"), QStringLiteral("--size"),
                                                         QStringLiteral("10"), QStringLiteral("-o"), noFolder})
                                       << 5 << noFolder + QStringLiteral(": ");
    // 479990 + 11 = 480001, one sample past the 480000 the demo holds.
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
    // 300 is not accepted as a transform size, and the message begins to list the sizes that are.
    QTest::newRow("fft size") << (QStringList{QStringLiteral("render"), QStringLiteral("--fft"), QStringLiteral("300")} + demoFormat
                                  + QStringList{demo, QStringLiteral("-o"), noFolder})
                              << 2 << QStringLiteral("--fft: 300 is not one of");
    QTest::newRow("detector mode") << (QStringList{QStringLiteral("render"), QStringLiteral("--detector"), QStringLiteral("power")}
                                       + demoFormat + QStringList{demo, QStringLiteral("-o"), noFolder})
                                   << 2 << QStringLiteral("--detector: \"power\" is not one of amplitude, frequency, phase, correlation");
    // The correlation mode needs --preamble. Asking for it without one is a usage error.
    QTest::newRow("correlation without preamble")
        << (QStringList{QStringLiteral("render"), QStringLiteral("--detector"), QStringLiteral("correlation")} + demoFormat
            + QStringList{demo, QStringLiteral("-o"), noFolder})
        << 2 << QStringLiteral("--detector: correlation needs the preamble");
    QTest::newRow("correlation, missing preamble")
        << (QStringList{QStringLiteral("render"), QStringLiteral("--detector"), QStringLiteral("correlation"),
                        QStringLiteral("--preamble"), missing} + demoFormat + QStringList{demo, QStringLiteral("-o"), noFolder})
        << 2 << missing + QStringLiteral(": no such file");
    QTest::newRow("colour map word") << (QStringList{QStringLiteral("render"), QStringLiteral("--colour-map"), QStringLiteral("jet")}
                                         + demoFormat + QStringList{demo, QStringLiteral("-o"), noFolder})
                                     << 2 << QStringLiteral("--colour-map: \"jet\" is not one of classic, viridis, inferno, grey");
    QTest::newRow("brightness range") << (QStringList{QStringLiteral("render"), QStringLiteral("--brightness"), QStringLiteral("101")}
                                          + demoFormat + QStringList{demo, QStringLiteral("-o"), noFolder})
                                      << 2 << QStringLiteral("--brightness");
    // --colour is the start of --colour-map but is refused, not taken as an abbreviation.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("render"), QStringLiteral("--colour"), demo} << 2
                                    << QStringLiteral("Unknown option 'colour'");
    QTest::newRow("missing preamble") << (QStringList{QStringLiteral("find"), QStringLiteral("--preamble"), missing} + demoFormat + QStringList{demo})
                                      << 2 << missing + QStringLiteral(": no such file");
    // A preamble of 3 bytes holds no sample.
    QVERIFY(writeFile(path(QStringLiteral("short.pre")), QByteArray(3, '\1')));
    QTest::newRow("empty preamble") << (QStringList{QStringLiteral("find"), QStringLiteral("--preamble"), path(QStringLiteral("short.pre"))}
                                        + demoFormat + QStringList{demo})
                                    << 2 << QStringLiteral("holds not one 16-bit I/Q sample");
    QTest::newRow("demod, span past the end")
        << (QStringList{QStringLiteral("demod")} + demoFormat
            + QStringList{demo, QStringLiteral("--start"), QStringLiteral("479990"), QStringLiteral("--size"), QStringLiteral("11")})
        << 2 << demo + QStringLiteral(": the span of 11 samples from sample 479990 lies beyond the recording");
    QTest::newRow("demod, coding word") << QStringList{QStringLiteral("demod"), QStringLiteral("--coding"), QStringLiteral("ask"), demo}
                                        << 2 << QStringLiteral("--coding: \"ask\" is none of");
    // This message is checked with the command's name in its prefix.
    QTest::newRow("bursts, missing file") << (QStringList{QStringLiteral("bursts")} + demoFormat + QStringList{missing}) << 2
                                          << QStringLiteral("tarvix-cli bursts: ") + missing + QStringLiteral(": no such file");
    // An unknown command is named in the error and gives status 2.
    QTest::newRow("no command") << QStringList{QStringLiteral("draw")} << 2 << QStringLiteral("tarvix-cli draw: no such command");

    // Preambles that cannot be searched for are refused before they are read whole.
    QByteArray ramp;
    // Each 4-byte sample is the text of k % 97 padded with 0x01 bytes. The values vary, so the
    // preamble is not all zero.
    for (int k = 0; k < 1001; ++k)
        ramp += QByteArray::number(k % 97).leftJustified(4, '\x01');
    // The recording holds the first 1000 samples of the ramp, and the preamble file all 1001.
    QVERIFY(writeFile(path(QStringLiteral("ramp.raw")), ramp.left(4 * 1000)));
    QVERIFY(writeFile(path(QStringLiteral("long.pre")), ramp));
    const QStringList rampFind = QStringList{QStringLiteral("find"), QStringLiteral("--preamble")};
    QTest::newRow("preamble over the recording")
        << (rampFind + QStringList{path(QStringLiteral("long.pre"))} + demoFormat + QStringList{path(QStringLiteral("ramp.raw"))})
        << 2 << path(QStringLiteral("ramp.raw")) + QStringLiteral(": the preamble of 1001 samples is longer than the recording of 1000 samples");
    {
        // resize makes a sparse file of 2^28 + 4 bytes, which is 67108865 samples, one more than
        // the longest preamble of 2^26 = 67108864. The scope closes the file before the row runs.
        QFile huge(path(QStringLiteral("huge.pre")));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(1) << 28) + 4));
    }
    QTest::newRow("preamble over the longest")
        << (rampFind + QStringList{path(QStringLiteral("huge.pre"))} + demoFormat + QStringList{demo})
        << 2 << path(QStringLiteral("huge.pre")) + QStringLiteral(": too large: the preamble of 67108865 samples is longer than "
                                                                  "the longest preamble of 67108864 samples");
    // 300 samples of zero: a preamble that has enough samples but can match nothing.
    QVERIFY(writeFile(path(QStringLiteral("zero.pre")), QByteArray(4 * 300, '\0')));
    QTest::newRow("all-zero preamble") << (rampFind + QStringList{path(QStringLiteral("zero.pre"))} + demoFormat + QStringList{demo})
                                       << 2 << QStringLiteral("the preamble is all zero: it matches nothing");

    // No output replaces a file the command reads, under any name; the refusal names both.
    makeInputs();
    const QString rec = path(QStringLiteral("inputs/rec.cs16"));
    const QString data = path(QStringLiteral("inputs/pair.sigmf-data"));
    const QString meta = path(QStringLiteral("inputs/pair.sigmf-meta"));
    // Gives only -r 8000 and no --format. The run still reaches the output check because these
    // inputs make their format known without the option.
    const auto exportOf = [](const QString &input, const QString &output) {
        return QStringList{QStringLiteral("export"), QStringLiteral("-r"), QStringLiteral("8000"), input,
                           QStringLiteral("--start"), QStringLiteral("0"), QStringLiteral("--size"), QStringLiteral("10"),
                           QStringLiteral("-o"), output};
    };
    const auto renderOf = [](const QString &input, const QString &output) {
        return QStringList{QStringLiteral("render"), QStringLiteral("-r"), QStringLiteral("8000"), input,
                           QStringLiteral("--width"), QStringLiteral("64"), QStringLiteral("--height"), QStringLiteral("64"),
                           QStringLiteral("-o"), output};
    };
    // The expected refusal takes the form "OUTPUT is ROLE INPUT", naming the output as given and
    // the input it would replace.
    const auto is = [](const QString &output, const QString &role, const QString &input) {
        return QStringLiteral("%1 is %2 %3").arg(output, role, input);
    };
    // The output is the very name of the recording.
    QTest::newRow("export onto its recording") << exportOf(rec, rec) << 5 << is(rec, QStringLiteral("the recording"), rec);
    const QString link = path(QStringLiteral("inputs/link.cs16"));
    // A symbolic link to the recording: the names differ, but the file is the same.
    QTest::newRow("export onto a link to it") << exportOf(rec, link) << 5 << is(link, QStringLiteral("the recording"), rec);
    const QString hard = path(QStringLiteral("inputs/hard.cs16"));
    // A hard link is the same file under a second name with no link to follow.
    QTest::newRow("render onto a hard link to it") << renderOf(rec, hard) << 5 << is(hard, QStringLiteral("the recording"), rec);
    const QString dotted = path(QStringLiteral("inputs/../inputs/rec.cs16"));
    // The ".." in the name resolves back to the recording.
    QTest::newRow("render onto it through ..") << renderOf(rec, dotted) << 5 << is(dotted, QStringLiteral("the recording"), rec);
    const QString pos = path(QStringLiteral("inputs/rec.pos"));
    // rec.pos lies beside rec.cs16 and is read with it as its marker file.
    QTest::newRow("render onto its marker file") << renderOf(rec, pos) << 5 << is(pos, QStringLiteral("the recording's marker file"), pos);
    const QString newPos = path(QStringLiteral("inputs/pair.pos"));
    // pair.pos does not exist yet, but it would be read as the pair's marker file, so it is
    // refused before it is created.
    QTest::newRow("export onto a marker file not yet made")
        << exportOf(meta, newPos) << 5 << is(newPos, QStringLiteral("the recording's marker file"), newPos);
    // The data file is the input here, and its metadata lies beside it as a file the command
    // reads.
    QTest::newRow("export of the data onto its metadata")
        << exportOf(data, meta) << 5 << is(meta, QStringLiteral("the recording's metadata"), meta);
    QTest::newRow("export of the metadata onto its data")
        << exportOf(meta, data) << 5 << is(data, QStringLiteral("the recording"), data);
    // --sigmf with the base name inputs/pair would write pair.sigmf-data and pair.sigmf-meta. The
    // data file is named first in the refusal.
    QTest::newRow("SigMF pair onto its own pair")
        << (exportOf(meta, path(QStringLiteral("inputs/pair"))) << QStringLiteral("--sigmf")) << 5
        << is(data, QStringLiteral("the recording"), data);
    // A SigMF pair is two files, so standard output cannot take it and the status is 2.
    QTest::newRow("SigMF pair onto standard output") << (exportOf(rec, QStringLiteral("-")) << QStringLiteral("--sigmf")) << 2
                                                     << QStringLiteral("standard output holds one");

    // A full disk says so in the system's words. The full device is written in place; as root
    // it is a node of its own here, so that a fault cannot replace the system's.
    const QString fullData = path(QStringLiteral("full.sigmf-data"));
    // A character device with the numbers of /dev/full, made in the temporary folder. Only root
    // can make one; otherwise the system's /dev/full is used.
    const bool madeFull = ::mknod(QFile::encodeName(fullData).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    const QString full = madeFull ? fullData : QStringLiteral("/dev/full");
    // "No space left on device" is the system's text for ENOSPC. It follows the output name.
    QTest::newRow("export onto a full disk") << exportOf(rec, full) << 5 << full + QStringLiteral(": No space left on device");
    QTest::newRow("render onto a full disk") << renderOf(rec, full) << 5 << full + QStringLiteral(": No space left on device");
    // This row needs the node named full.sigmf-data, so that --sigmf with the base "full" writes
    // its data onto the node.
    if (madeFull)
        QTest::newRow("SigMF data onto a full disk")
            << (exportOf(rec, path(QStringLiteral("full"))) << QStringLiteral("--sigmf")) << 5
            << fullData + QStringLiteral(": No space left on device");

    // A name's escape sequence is shown, not obeyed.
    const QString escaping = QDir::temp().filePath(QStringLiteral("tarvix-no-such-\x1b[2J\x9b" "31m-recording.sgn"));
    QTest::newRow("control characters in a name")
        << (QStringList{QStringLiteral("info")} + demoFormat + QStringList{escaping}) << 3
        << QStringLiteral("tarvix-no-such-\\x1b[2J\\x9b31m-recording.sgn: no such file");
    // SigMF metadata that leaves the rate or the format open: status 4, as for a bare file.
    QVERIFY(writeFile(path(QStringLiteral("norate.sigmf-meta")), R"({"global":{"core:datatype":"ci16_le"}})"));
    QVERIFY(writeFile(path(QStringLiteral("notype.sigmf-meta")), R"({"global":{"core:sample_rate":48000}})"));
    QVERIFY(writeFile(path(QStringLiteral("half.sigmf-meta")), R"({"global":{"core:datatype":"ci16_le","core:sample_rate":48000.5}})"));
    // 400 bytes of data beside each, so every file that is read exists.
    for (const char *base : {"norate", "notype", "half"})
        QVERIFY(writeFile(path(QLatin1String(base) + QStringLiteral(".sigmf-data")), QByteArray(400, '\0')));
    QTest::newRow("SigMF without a rate") << QStringList{QStringLiteral("info"), path(QStringLiteral("norate.sigmf-meta"))}
                                          << 4 << QStringLiteral("the sample rate is not known; give -r RATE");
    QTest::newRow("SigMF without a datatype") << QStringList{QStringLiteral("info"), path(QStringLiteral("notype.sigmf-meta"))}
                                              << 4 << QStringLiteral("the sample format is not known");
    // A fractional rate gives status 3, while a missing rate gives 4.
    QTest::newRow("fractional SigMF rate") << QStringList{QStringLiteral("info"), path(QStringLiteral("half.sigmf-meta"))}
                                           << 3 << QStringLiteral("core:sample_rate 48000.5 is not a whole number of Hz");
}

void TestCli::makeInputs()
{
    // Once the inputs exist, calling again does nothing; a second mkdir would fail.
    if (!inputsAsMade.isEmpty())
        return;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inputs")));
    QByteArray samples(4 * 1000, '\0');
    // Bytes of i × 7 vary along the file, so any overwrite or truncation changes the comparison.
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i * 7);
    // Valid SigMF metadata with datatype, rate 8000 and one annotation, so the pair can be read
    // and is a real input.
    const QByteArray meta = "{\"global\":{\"core:datatype\":\"ci16_le\",\"core:sample_rate\":8000},"
                            "\"captures\":[],\"annotations\":[{\"core:sample_start\":5,\"core:label\":\"kept\"}]}";
    const QMap<QString, QByteArray> files{{QStringLiteral("rec.cs16"), samples},
                                          {QStringLiteral("rec.pos"), QByteArray("100 200 1 marker\n")},
                                          {QStringLiteral("pair.sigmf-data"), samples},
                                          {QStringLiteral("pair.sigmf-meta"), meta}};
    // QMap keeps names in order, so the files are written in name order.
    for (auto it = files.begin(); it != files.end(); ++it)
        QVERIFY(writeFile(path(QStringLiteral("inputs/") + it.key()), it.value()));
    // The link target is relative, so it resolves to rec.cs16 in the same folder.
    QVERIFY(QFile::link(QStringLiteral("rec.cs16"), path(QStringLiteral("inputs/link.cs16"))));
    // ::link makes a second name for the same file.
    QCOMPARE(::link(QFile::encodeName(path(QStringLiteral("inputs/rec.cs16"))).constData(),
                    QFile::encodeName(path(QStringLiteral("inputs/hard.cs16"))).constData()),
             0);
    inputsAsMade = files;
    // The hard link must still hold the samples. The symbolic link is not in the map; it is
    // checked on its own as a link.
    inputsAsMade.insert(QStringLiteral("hard.cs16"), samples);
}

void TestCli::failuresAreOneLineWithTheirStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run run = runCli(arguments);
    // The shared check of status and message with the program's prefix. If it fails, the checks
    // below are skipped.
    verifyStatusAndMessage(run, status, QStringLiteral("tarvix-cli "), message);
    if (QTest::currentTestFailed())
        return;
    const QString err = QString::fromLocal8Bit(run.err);
    // Every character except the final newline must be printable: no C0 controls, no DEL or C1
    // controls, no lone surrogates.
    for (const QChar c : err.chopped(1))
        QVERIFY2(c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F) && !c.isSurrogate(), qPrintable(err));
    // No row may create the folder its output names.
    QVERIFY(!QFile::exists(QStringLiteral("/tarvix-no-such-folder")));

    // Whatever failed, the inputs are as they were made, and nothing was added beside them.
    const QDir inputs(path(QStringLiteral("inputs")));
    // An exact list in name order. A temporary file or a new output left in the folder would make
    // it differ.
    QCOMPARE(inputs.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             (QStringList{"hard.cs16", "link.cs16", "pair.sigmf-data", "pair.sigmf-meta", "rec.cs16", "rec.pos"}));
    // The symbolic link must still be a link, not replaced by a regular file.
    QVERIFY(QFileInfo(inputs.filePath(QStringLiteral("link.cs16"))).isSymLink());
    for (auto it = inputsAsMade.begin(); it != inputsAsMade.end(); ++it)
        QVERIFY2(fileBytes(inputs.filePath(it.key())) == it.value(), qPrintable(it.key()));
    // A pair whose data could not be written leaves no metadata either.
    QVERIFY(!QFile::exists(path(QStringLiteral("full.sigmf-meta"))));
}

void TestCli::memoryLimitEndsAsStatus7()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer needs more address space than the limit leaves");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    QSKIP("the address sanitizer needs more address space than the limit leaves");
#endif
#endif
    // Sparse recordings: a block of the largest size, and one long enough for a preamble of four
    // million samples, whose search would need gigabytes. Under a limit of 1 GB of address space
    // both are refused before anything that large is allocated.
    const QString big = path(QStringLiteral("big.raw"));
    const QString preamble = path(QStringLiteral("big.pre"));
    // Sparse files: 4 real bytes, then resize extends them without writing. The recording is
    // 268435447 samples, and the preamble is 4 << 22 bytes = 4194304 samples.
    for (const auto &[name, bytes] : {std::pair<QString, qint64>{big, qint64(268435447) * 4},
                                      std::pair<QString, qint64>{preamble, qint64(4) << 22}}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("\x01\x02\x03\x04", 4) == 4 && file.resize(bytes));
    }
    const QString cli = QStringLiteral(TARVIX_CLI);
    const struct { QStringList arguments; QString message; } cases[] = {
        {QStringList{QStringLiteral("render")} + demoFormat
             + QStringList{big, QStringLiteral("--size"), QStringLiteral("268435447"), QStringLiteral("-o"), path(QStringLiteral("big.png"))},
         big + QStringLiteral(": A block of 268435447 samples needs")},
        {QStringList{QStringLiteral("find"), QStringLiteral("--preamble"), preamble} + demoFormat + QStringList{big},
         preamble + QStringLiteral(": searching for a preamble of 4194304 samples needs")},
    };
    for (const auto &c : cases) {
        QProcess process;
        // The shell limits its address space to 1000000 KB and then execs the program, so the
        // limit applies to it. $0 is the program and $@ its arguments.
        process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QStringLiteral("ulimit -v 1000000 && exec \"$0\" \"$@\""), cli} + c.arguments);
        QVERIFY(process.waitForFinished(60000));
        // A normal exit shows the program reported the limit itself rather than being killed.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // Status 7 is the out-of-memory refusal. The message must also say how many MB are
        // available.
        QCOMPARE(process.exitCode(), 7);
        QVERIFY2(err.contains(c.message) && err.contains(QStringLiteral("MB are available")), qPrintable(err));
        // The refused render leaves no picture behind.
        QVERIFY(!QFile::exists(path(QStringLiteral("big.png"))));
    }
}

void TestCli::failedRenderLeavesTheOutputAlone()
{
    const QString out = path(QStringLiteral("keep.png"));
    // The earlier content must survive a render that fails.
    QVERIFY(writeFile(out, "an earlier picture"));
    // -r without --format: the format of demo.sgn is not known, so the run fails with status 4
    // before the output is written.
    const Run run = runCli(QStringList{QStringLiteral("render"), QStringLiteral("-r"), QStringLiteral("8000"),
                                       demoFile(QStringLiteral("demo.sgn")), QStringLiteral("-o"), out});
    QCOMPARE(run.status, 4);
    QCOMPARE(fileBytes(out), QByteArray("an earlier picture"));
    // No temporary file of a save is left beside it either.
    QCOMPARE(QDir(dir.path()).entryList(QStringList{QStringLiteral("keep.png*")}, QDir::Files),
             QStringList{QStringLiteral("keep.png")});
}

void TestCli::pipesAndDevicesAreWrittenInPlace()
{
    const QString demo = demoFile(QStringLiteral("demo.sgn"));
    // The expected export: samples 7 to 106, 400 bytes from byte 28.
    const QByteArray expected = fileBytes(demo).mid(7 * 4, 100 * 4);
    // Writes the unshifted, non-inverted 100-sample block to whatever output is given.
    const auto exportTo = [&](const QString &output) {
        return runCli(QStringList{QStringLiteral("export")} + demoFormat
                      + QStringList{demo, QStringLiteral("--start"), QStringLiteral("7"), QStringLiteral("--size"),
                                    QStringLiteral("100"), QStringLiteral("-o"), output});
    };
    // Standard output is a pipe here, as "-" and through a link to it, as /dev/stdout is one (a
    // link of its own, so that a fault cannot replace the system's).
    QTemporaryDir devices;
    const QString stdoutLink = devices.filePath(QStringLiteral("stdout"));
    // In the program's process, /proc/self/fd/1 is that process's standard output, which runCli
    // reads as a pipe.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/fd/1"), stdoutLink));
    for (const QString &output : {QStringLiteral("-"), stdoutLink}) {
        const Run run = exportTo(output);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // Both "-" and the link must put the bytes in the pipe, with nothing on standard error.
        QCOMPARE(run.out, expected);
    }
    const Run picture = runCli(QStringList{QStringLiteral("render")} + demoFormat
                               + QStringList{demo, QStringLiteral("--width"), QStringLiteral("80"), QStringLiteral("--height"),
                                             QStringLiteral("60"), QStringLiteral("-o"), QStringLiteral("-")});
    QCOMPARE(picture.status, 0);
    QCOMPARE(QImage::fromData(picture.out, "PNG").size(), QSize(80, 60));
    // "-" means standard output, not a file of that name in the working folder.
    QVERIFY(!QFile::exists(QStringLiteral("-")));

    // A device takes what is written and stays the device it was: no file is renamed over it.
    const QString null = devices.filePath(QStringLiteral("null"));
    // The numbers of /dev/null. Making the node needs root, and without it the rest of the test is
    // skipped.
    if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        QSKIP("making a device node needs root");
    QCOMPARE(exportTo(null).status, 0);
    QCOMPARE(runCli(QStringList{QStringLiteral("render")} + demoFormat + QStringList{demo, QStringLiteral("-o"), null}).status, 0);
    struct stat info;
    // After both writes the name is still a character device with the same numbers, so no file was
    // renamed over it.
    QCOMPARE(::stat(QFile::encodeName(null).constData(), &info), 0);
    QVERIFY(S_ISCHR(info.st_mode));
    QCOMPARE(info.st_rdev, makedev(1, 3));
    // Nothing new appears beside the device, such as a temporary file of a save.
    QCOMPARE(QDir(devices.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("null"), QStringLiteral("stdout")}));
}

void TestCli::helpPerCommand()
{
    // Each help names only the defaults its command honours: export needs --start and --size.
    const struct { const char *command; const char *option; bool namesDefaults; } cases[] = {
        {"info", "--json", false}, {"render", "--view", true}, {"find", "--preamble", true}, {"export", "--sigmf", false},
        {"bursts", "--min-duration", true}};
    // Each command's help starts with its usage line and names its own option and --format.
    for (const auto &c : cases) {
        const Run run = runCli(QStringList{QLatin1String(c.command), QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith(QByteArray("Usage: tarvix-cli ") + c.command));
        QVERIFY(run.out.contains(c.option));
        QVERIFY(run.out.contains("--format"));
        // "default" appears in the help only for the commands whose rows expect it.
        QCOMPARE(run.out.contains("default"), c.namesDefaults);
    }
    const Run run = runCli(QStringList{QStringLiteral("--help")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains("render"));
    QVERIFY(run.out.contains("bursts"));
    // No arguments at all is a usage error with status 2.
    QCOMPARE(runCli(QStringList()).status, 2);
}

void TestCli::findSearchesWholeRecordings()
{
    const QString demo = demoFile(QStringLiteral("demo.sgn"));
    // The demo preamble, followed by the options that give format and rate.
    const QStringList find = QStringList{QStringLiteral("find"), QStringLiteral("--preamble"),
                                         demoFile(QStringLiteral("preamble.pre"))} + demoFormat;
    Run run = runCli(find + QStringList{demo});
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    // One header line and one line per burst of the demo.
    QCOMPARE(lines.size(), 1 + DemoLayout::BurstCount);
    QCOMPARE(lines.first(), QByteArray("path,position,time_s,score"));
    for (int k = 0; k < DemoLayout::BurstCount; ++k) {
        const QList<QByteArray> fields = lines.at(k + 1).split(',');
        QCOMPARE(fields.size(), 4);
        // The path is written exactly as given.
        QCOMPARE(QString::fromUtf8(fields.at(0)), demo);
        QCOMPARE(fields.at(1).toLongLong(), qint64(DemoLayout::BurstStarts[k]));
        // The time is the position divided by the rate, with 6 decimals, e.g. 48000 / 48000 →
        // 1.000000.
        QCOMPARE(fields.at(2), QByteArray::number(double(DemoLayout::BurstStarts[k]) / DemoLayout::SampleRate, 'f', 6));
        // Scores are above 0.9 and at most 1.
        QVERIFY(fields.at(3).toDouble() > 0.9 && fields.at(3).toDouble() <= 1.0);
    }

    // With --json there is no header, so there is one line per burst.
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
    // --tolerance is accepted. Whether anything is found at 0.99 is not fixed, so status 0 or 1
    // both pass.
    run = runCli(find + QStringList{QStringLiteral("--threshold"), QStringLiteral("0.99"), QStringLiteral("--tolerance"), demo});
    QVERIFY(run.status == 0 || run.status == 1);
}

// Paths holding what CSV must quote (a lone CR, a lone LF, a comma and quotes) and a control
// character: the CSV reads back to the paths, record by record, and the JSON lines to the same.
void TestCli::findOutputsParseBackWhateverThePath()
{
    // Each name is a symbolic link to the demo, so each is searched like the demo.
    const QStringList paths{path(QStringLiteral("cr\r.sgn")), path(QStringLiteral("lf\n.sgn")),
                            path(QStringLiteral("a,\"b\"\x1b.sgn"))};
    for (const QString &name : paths)
        QVERIFY(QFile::link(demoFile(QStringLiteral("demo.sgn")), name));
    const QStringList find = QStringList{QStringLiteral("find"), QStringLiteral("--preamble"),
                                         demoFile(QStringLiteral("preamble.pre"))} + demoFormat;
    const Run csv = runCli(find + paths);
    QCOMPARE(csv.status, 0);
    // The CSV output is parsed with the quoting rules above and must give back the exact names.
    const QVector<QStringList> records = csvRecords(QString::fromUtf8(csv.out));
    // One header record plus one record per burst for each of the three files.
    QCOMPARE(records.size(), 1 + paths.size() * DemoLayout::BurstCount);
    QCOMPARE(records.first(), (QStringList{"path", "position", "time_s", "score"}));
    for (int r = 1; r < records.size(); ++r) {
        const int k = (r - 1) % DemoLayout::BurstCount;
        QCOMPARE(records.at(r).size(), 4);
        // Records come file by file in argument order, each file's bursts together: record r
        // belongs to path (r − 1) / BurstCount.
        QCOMPARE(records.at(r).at(0), paths.at((r - 1) / DemoLayout::BurstCount));
        QCOMPARE(records.at(r).at(1).toLongLong(), qint64(DemoLayout::BurstStarts[k]));
    }

    const Run json = runCli(find + QStringList{QStringLiteral("--json")} + paths);
    QCOMPARE(json.status, 0);
    const QList<QByteArray> lines = json.out.split('\n');
    // The last newline leaves an empty entry after the split, so there is one more entry than
    // results.
    QCOMPARE(lines.size(), paths.size() * DemoLayout::BurstCount + 1);  // the last line is empty
    for (int r = 0; r + 1 < lines.size(); ++r) {
        // No byte below 0x20, so the CR, LF and ESC in the names are escaped and each result stays
        // on one line.
        for (const char byte : lines.at(r))
            QVERIFY(uchar(byte) >= 0x20);
        QCOMPARE(QJsonDocument::fromJson(lines.at(r)).object().value(QStringLiteral("path")).toString(),
                 paths.at(r / DemoLayout::BurstCount));
    }
}

// A name that is no UTF-8 (bytes 0xff 0xfe) is opened by its bytes, and JSON gives them back as
// the escapes \udcff \udcfe.
void TestCli::infoReadsANameByItsBytes()
{
    // The name is raw bytes; 0xff and 0xfe cannot appear in UTF-8.
    const QByteArray bytes = QFile::encodeName(dir.path()) + "/x\xff\xfe.cs16";
    // ::open takes the bytes as they are. O_EXCL makes the test fail if the name already exists.
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    // 4000 bytes are 1000 samples of 4 bytes.
    const QByteArray samples(4000, '\1');
    QCOMPARE(::write(fd, samples.constData(), size_t(samples.size())), ssize_t(samples.size()));
    ::close(fd);
    // With the lossless name setting from initTestCase, the bytes decode to a QString that encodes
    // back to the same bytes.
    const QString name = QFile::decodeName(bytes);

    const Run run = runCli(QStringList{QStringLiteral("info"), QStringLiteral("--json"), QStringLiteral("-r"),
                                       QStringLiteral("8000"), name});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    // The JSON must hold the escapes as text, before any JSON parsing.
    QVERIFY(run.out.contains("x\\udcff\\udcfe.cs16"));
    const QJsonObject info = QJsonDocument::fromJson(run.out).object();
    // The JSON path encodes back to the exact bytes, so the name round-trips.
    QCOMPARE(QFile::encodeName(info.value(QStringLiteral("path")).toString()), bytes);
    QCOMPARE(info.value(QStringLiteral("samples")).toInt(), 1000);
}

// Annotations that cannot be placed are counted, the recording described, one warning said.
void TestCli::infoCountsSkippedAnnotations()
{
    const QString meta = path(QStringLiteral("marked.sigmf-meta"));
    // Metadata whose annotations are partly unusable. The data file beside it has the matching
    // sample count.
    QVERIFY(writeFile(meta, fieldrecordings::sigmfMetaWithBadAnnotations()));
    QVERIFY(writeFile(path(QStringLiteral("marked.sigmf-data")),
                      QByteArray(4 * fieldrecordings::badAnnotationsSampleCount, '\0')));
    const Run json = runCli(QStringList{QStringLiteral("info"), QStringLiteral("--json"), meta});
    QCOMPARE(json.status, 0);
    const QJsonObject info = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(info.value(QStringLiteral("samples")).toInt(), fieldrecordings::badAnnotationsSampleCount);
    // Two annotations are placed; the rest are counted as skipped.
    QCOMPARE(info.value(QStringLiteral("annotations")).toInt(), 2);
    QCOMPARE(info.value(QStringLiteral("skipped_annotations")).toInt(), fieldrecordings::badAnnotationsSkipped);
    const QString warning = QStringLiteral("tarvix-cli info: %1: warning: skipped annotations: %2")
                                .arg(meta).arg(fieldrecordings::badAnnotationsSkipped);
    // Standard error holds exactly one line, which starts with the warning naming the metadata
    // file and the count.
    QVERIFY2(json.err.startsWith(warning.toUtf8()) && json.err.count('\n') == 1, json.err.constData());

    const Run text = runCli(QStringList{QStringLiteral("info"), meta});
    QCOMPARE(text.status, 0);
    // The plain text form lists both counts, each on its own indented line.
    QVERIFY(text.out.contains("  annotations: 2\n  skipped annotations: 6\n"));
}

void TestCli::demodDecodesEveryBurstOrOneSpan()
{
    // 24 symbols. As hex, 1101 0011 1000 1011 0111 1001 reads d3 8b 79.
    const QString packet = QStringLiteral("110100111000101101111001");
    QVector<qint64> starts;
    const QString recording = path(QStringLiteral("keyed_250k.cu8"));
    QVERIFY(writeFile(recording, keyedRecording(packet, starts)));

    // No --format or -r is given. The run succeeds only if the program finds both without them.
    Run run = runCli(QStringList{QStringLiteral("demod"), recording});
    QCOMPARE(run.status, 0);
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    // takeFirst removes the header, so lines holds only the burst lines.
    QCOMPARE(lines.takeFirst(), QByteArray("path,start,samples,modulation,coding,symbol_rate,short_us,long_us,rows"));
    // Every burst has its line; the packets (not whatever else the detector lists) are decoded.
    QList<QByteArray> decoded;
    for (const QByteArray &line : qAsConst(lines)) {
        // Every line has nine fields, decoded or not.
        QCOMPARE(line.split(',').size(), 9);
        // Lines with an empty coding field are bursts that were not decoded. Only the others are
        // compared with the packets.
        if (!line.split(',').at(4).isEmpty())
            decoded << line;
    }
    QCOMPARE(decoded.size(), starts.size());
    for (int k = 0; k < decoded.size(); ++k) {
        const QList<QByteArray> fields = decoded.at(k).split(',');
        QCOMPARE(QString::fromUtf8(fields.at(0)), recording);
        // Each decoded start is within 20 samples of where the packet was put. Decoded lines come
        // in the order of the packets.
        QVERIFY(std::abs(fields.at(1).toLongLong() - starts.at(k)) < 20);
        QCOMPARE(fields.at(3), QByteArray("ook"));
        QCOMPARE(fields.at(4), QByteArray("pwm"));
        // The symbol rate is empty for these packets.
        QCOMPARE(fields.at(5), QByteArray());
        // Pulse widths are in microseconds: 100 samples at 250 kHz is 400 µs, and 300 samples is
        // 1200 µs.
        QVERIFY(std::abs(fields.at(6).toDouble() - 400) < 20);
        QVERIFY(std::abs(fields.at(7).toDouble() - 1200) < 20);
        QCOMPARE(QString::fromUtf8(fields.at(8)), packet);
    }

    // One span, as JSON: exactly the keys of the CSV, rows and their hex as lists.
    run = runCli(QStringList{QStringLiteral("demod"), QStringLiteral("--json"), QStringLiteral("--start"),
                             QString::number(starts.at(1) - 1000), QStringLiteral("--size"), QStringLiteral("12000"), recording});
    QCOMPARE(run.status, 0);
    lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    const QJsonObject object = QJsonDocument::fromJson(lines.first()).object();
    // QJsonObject::keys returns the keys in sorted order, so the list is alphabetical. hex is the
    // one key the CSV lacks.
    QCOMPARE(object.keys(), (QStringList{QStringLiteral("coding"), QStringLiteral("hex"), QStringLiteral("long_us"),
                                         QStringLiteral("modulation"), QStringLiteral("path"), QStringLiteral("rows"),
                                         QStringLiteral("samples"), QStringLiteral("short_us"), QStringLiteral("start"),
                                         QStringLiteral("symbol_rate")}));
    QCOMPARE(object.value(QStringLiteral("start")).toInt(), int(starts.at(1) - 1000));
    QCOMPARE(object.value(QStringLiteral("coding")).toString(), QStringLiteral("pwm"));
    QVERIFY(object.value(QStringLiteral("symbol_rate")).isNull());
    QCOMPARE(object.value(QStringLiteral("rows")).toArray(), QJsonArray{packet});
    // The packet's 24 bits as three bytes of hex.
    QCOMPARE(object.value(QStringLiteral("hex")).toArray(), QJsonArray{QStringLiteral("d38b79")});

    // Silence: no burst, nothing decoded; a span of it decodes to a null coding.
    QVERIFY(writeFile(path(QStringLiteral("quiet_250k.cu8")), QByteArray(200000, char(128))));
    run = runCli(QStringList{QStringLiteral("demod"), path(QStringLiteral("quiet_250k.cu8"))});
    // No burst is found: status 1, and the header alone is printed.
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray("path,start,samples,modulation,coding,symbol_rate,short_us,long_us,rows\n"));
    run = runCli(QStringList{QStringLiteral("demod"), QStringLiteral("--json"), QStringLiteral("--start"), QStringLiteral("0"),
                             QStringLiteral("--size"), QStringLiteral("2"), path(QStringLiteral("quiet_250k.cu8"))});
    QCOMPARE(run.status, 1);
    const QJsonObject quiet = QJsonDocument::fromJson(run.out.trimmed()).object();
    QVERIFY(quiet.value(QStringLiteral("coding")).isNull());
    QCOMPARE(quiet.value(QStringLiteral("rows")).toArray(), QJsonArray());
}

TARVIX_WINDOW_TEST_MAIN(TestCli)
#include "test_cli.moc"
