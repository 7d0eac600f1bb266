// The overview of a whole recording: bins against a direct reference, a generated recording with
// bursts at known places (one shorter than a column), the background computation with its cache,
// cancel and recompute, and the window's strip: highlight, click to move the block.
#include "doverview.h"
#include "druler.h"
#include "mouseevents.h"
#include "mainwindow.h"
#include "overview.h"
#include "overviewcolumns.h"
#include "windowtestmain.h"

#include <QDockWidget>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr int kRate = 250000;
constexpr qint64 kSamples = 1000003;  // odd, so columns are not all the same length
constexpr int kStripWidth = 500;      // about 2000 samples per column
struct MadeBurst { qint64 start; qint64 length; };
const MadeBurst kBursts[] = {{50000, 8000}, {400000, 3000}, {777777, 20}, {990000, 5000}};

// 16-bit I/Q: noise of σ 20 everywhere, bursts of amplitude 8000 at the known places.
QByteArray recordingBytes(qint64 samples)
{
    std::mt19937 random(7);
    std::normal_distribution<double> gauss(0.0, 20.0);
    QByteArray bytes(int(samples * 4), '\0');
    auto *p = reinterpret_cast<qint16 *>(bytes.data());
    for (qint64 n = 0; n < samples; ++n) {
        double re = gauss(random);
        double im = gauss(random);
        for (const MadeBurst &b : kBursts)
            if (n >= b.start && n < b.start + b.length) {
                re += 8000 * std::cos(0.3 * n);
                im += 8000 * std::sin(0.3 * n);
            }
        p[2 * n] = qint16(std::lround(re));
        p[2 * n + 1] = qint16(std::lround(im));
    }
    return bytes;
}

// The strip column that shows sample s: the column whose bins hold the sample's bin.
int columnOf(qint64 s)
{
    const int bin = overviewBinOf(s, kSamples, Overview::kMaxBins);
    for (int c = 0; c < kStripWidth; ++c)
        if (bin < int(qint64(c + 1) * Overview::kMaxBins / kStripWidth))
            return c;
    return kStripWidth - 1;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

Recording recordingOf(const QString &path, qint64 samples)
{
    Recording r;
    r.path = path;
    r.resolution = ResolutionS16;
    r.sampleRate = kRate;
    r.sampleCount = samples;
    return r;
}

} // namespace

class TestOverview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void binsAgainstReference();
    void burstsArePeaksInTheirColumns();
    void onlyTheDataSpanInEveryFormat();
    void cacheCancelAndChangedFile();
    void headerAndTrailerAreNoSamples();
    void windowStripHighlightsAndMovesTheBlock();
    void stripTicksSpanRulerAndPointer();

private:
    QTemporaryDir dir;
    QString path;
};

void TestOverview::initTestCase()
{
    QVERIFY(dir.isValid());
    path = dir.filePath(QStringLiteral("bursts.sgn"));
    QVERIFY(writeFile(path, recordingBytes(kSamples)));
}

void TestOverview::binsAgainstReference()
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    const qint64 count = 12345;
    SampleBlock samples(static_cast<int>(count));
    for (auto &s : samples)
        s = {value(random), value(random)};
    for (int binCount : {1, 7, 1000, 12345}) {
        QVector<OverviewBin> bins(binCount);
        // Fed in uneven chunks, as the reader hands them over.
        for (qint64 first = 0; first < count; first += 1000)
            accumulateOverview(bins, count, samples.constData() + first, first, std::min<qint64>(1000, count - first));
        for (int b = 0; b < binCount; ++b) {
            double peak = 0;
            double sum = 0;
            qint64 n = 0;
            for (qint64 i = 0; i < count; ++i) {
                if (i * binCount / count != b)
                    continue;
                const double p = double(samples[int(i)].re) * samples[int(i)].re + double(samples[int(i)].im) * samples[int(i)].im;
                peak = std::max(peak, p);
                sum += p;
                ++n;
            }
            QCOMPARE(bins[b].samples, n);
            QVERIFY(std::fabs(bins[b].peakPower - peak) <= 1e-5 * peak);
            QVERIFY(std::fabs(bins[b].powerSum - sum) <= 1e-4 * sum);
        }
    }
    QCOMPARE(overviewBinOf(0, 10, 3), 0);
    QCOMPARE(overviewBinOf(9, 10, 3), 2);
    QCOMPARE(overviewBinStart(1, 10, 3), qint64(4));  // samples 4, 5, 6 give 12/10, 15/10, 18/10
    // 10 GB of 16-bit samples and thousands of bins do not overflow.
    QCOMPARE(overviewBinOf(2500000000LL - 1, 2500000000LL, 4096), 4095);
}

void TestOverview::burstsArePeaksInTheirColumns()
{
    Overview overview;
    QSignalSpy finished(&overview, &Overview::finished);
    QSignalSpy changed(&overview, &Overview::changed);
    overview.show(recordingOf(path, kSamples));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QVERIFY(changed.count() >= 2);  // emptied at the start, filled at the end at least
    QCOMPARE(overview.sampleCount(), kSamples);
    QCOMPARE(overview.bins().size(), Overview::kMaxBins);

    DOverview strip;
    strip.resize(kStripWidth, 60);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    strip.setBins(overview.bins(), overview.sampleCount());
    const QVector<OverviewColumn> &columns = strip.shownColumns();
    QCOMPARE(columns.size(), kStripWidth);

    // Noise of σ 20 per component: peaks of a few thousand in power, about 36 dB; bursts 78 dB.
    QVector<bool> burstColumn(kStripWidth, false);
    for (const MadeBurst &b : kBursts) {
        const int from = columnOf(b.start);
        const int to = columnOf(b.start + b.length - 1);
        for (int c = from; c <= to; ++c)
            burstColumn[c] = true;
        // The column that holds the 20-sample burst shows its peak, if not its mean.
        QVERIFY2(columns[from].peakDb > 70.0f, qPrintable(QString("column %1: %2").arg(from).arg(columns[from].peakDb)));
    }
    const int shortColumn = columnOf(777777);
    QVERIFY(columns[shortColumn].meanDb < 70.0f);  // 20 of about 2000 samples: the mean barely moves
    for (int c = 0; c < kStripWidth; ++c) {
        if (burstColumn[c])
            continue;
        QVERIFY2(columns[c].peakDb < 50.0f, qPrintable(QString("column %1: %2").arg(c).arg(columns[c].peakDb)));
        QVERIFY(columns[c].meanDb < columns[c].peakDb);
    }
}

// A header before the samples and bytes after them are no samples; 16-bit pairs (summed from the
// bytes) and the same values stored as floats (converted first) give the same bins.
void TestOverview::onlyTheDataSpanInEveryFormat()
{
    const qint64 samples = 70001;
    const QByteArray pairs = recordingBytes(samples);
    QByteArray floats(int(samples * 8), '\0');
    const auto *in = reinterpret_cast<const qint16 *>(pairs.constData());
    for (qint64 k = 0; k < 2 * samples; ++k) {
        const float f = in[k];
        std::memcpy(floats.data() + 4 * k, &f, 4);
    }
    const QByteArray header(44, '\x7f');
    const QByteArray trailer(100, '\x7f');
    struct Case { const char *name; int resolution; QByteArray data; qint64 offset; qint64 bytes; };
    const Case cases[] = {
        {"16-bit", ResolutionS16, pairs, 0, -1},
        {"16-bit after a header", ResolutionS16, header + pairs, 44, -1},
        {"16-bit between a header and a trailer", ResolutionS16, header + pairs + trailer, 44, pairs.size()},
        {"float", ResolutionF32, floats, 0, -1},
        {"float after a header", ResolutionF32, header + floats, 44, -1},
    };
    QVector<OverviewBin> reference;
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("span.raw"));
        QVERIFY(writeFile(file, c.data));
        Recording r = recordingOf(file, samples);
        r.resolution = c.resolution;
        r.dataOffset = c.offset;
        r.dataBytes = c.bytes;
        Overview overview;
        QSignalSpy finished(&overview, &Overview::finished);
        overview.show(r);
        QVERIFY(finished.wait(20000));
        QCOMPARE(overview.sampleCount(), samples);
        if (reference.isEmpty()) {
            reference = overview.bins();
            continue;
        }
        QCOMPARE(overview.bins().size(), reference.size());
        for (int b = 0; b < reference.size(); ++b) {
            QVERIFY2(overview.bins()[b].peakPower == reference[b].peakPower, c.name);
            QVERIFY2(overview.bins()[b].powerSum == reference[b].powerSum, c.name);
            QVERIFY2(overview.bins()[b].samples == reference[b].samples, c.name);
        }
    }
}

void TestOverview::cacheCancelAndChangedFile()
{
    const QString other = dir.filePath(QStringLiteral("other.sgn"));
    QVERIFY(writeFile(other, recordingBytes(50000)));
    Overview overview;
    QSignalSpy started(&overview, &Overview::started);
    QSignalSpy finished(&overview, &Overview::finished);

    // Cancelled at once: ends unfinished, and asking again computes anew.
    overview.show(recordingOf(path, kSamples));
    overview.cancel();
    QVERIFY(!overview.isRunning());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.takeFirst().at(0).toBool(), false);
    overview.show(recordingOf(path, kSamples));
    QCOMPARE(started.count(), 2);
    QVERIFY(finished.wait(20000));
    QVERIFY(finished.takeFirst().at(0).toBool());

    // Another file, then the first again: the first comes from memory, without a computation.
    overview.show(recordingOf(other, 50000));
    QVERIFY(finished.wait(20000));
    finished.clear();
    started.clear();
    overview.show(recordingOf(path, kSamples));
    QCOMPARE(started.count(), 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(overview.sampleCount(), kSamples);

    // The file grows: its overview is made again, over the new length.
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write(recordingBytes(10000)) == 40000);
    }
    overview.show(recordingOf(other, 60000));
    QCOMPARE(started.count(), 1);
    QVERIFY(finished.wait(20000));
    QCOMPARE(overview.sampleCount(), qint64(60000));
}

void TestOverview::headerAndTrailerAreNoSamples()
{
    // Quiet samples between a loud 44-byte header and a loud trailing chunk, as in a WAV file:
    // only the data are samples, so no bin is loud and the count is the data's.
    constexpr qint64 samples = 30001;
    const QByteArray loud(4000, char(0x7f));
    const QString wavLike = dir.filePath(QStringLiteral("wavlike.wav"));
    QVERIFY(writeFile(wavLike, loud.left(44) + QByteArray(int(samples * 4), '\0') + loud));
    Recording recording = recordingOf(wavLike, samples);
    recording.dataOffset = 44;
    recording.dataBytes = samples * 4;

    Overview overview;
    QSignalSpy finished(&overview, &Overview::finished);
    overview.show(recording);
    QVERIFY(finished.count() > 0 || finished.wait(20000));
    QCOMPARE(overview.sampleCount(), samples);
    qint64 seen = 0;
    for (const OverviewBin &bin : overview.bins()) {
        QCOMPARE(bin.peakPower, 0.0f);
        seen += bin.samples;
    }
    QCOMPARE(seen, samples);
}

void TestOverview::windowStripHighlightsAndMovesTheBlock()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDockWidget *dock = window.overviewDockWidget();
    QVERIFY(dock);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Overview"));
    QVERIFY(dock->isVisible());
    QCOMPARE(window.dockWidgetArea(dock), Qt::TopDockWidgetArea);

    QSignalSpy finished(window.currentOverview(), &Overview::finished);
    window.openSignalFile(path, kRate);
    QVERIFY(finished.count() > 0 || finished.wait(20000));
    DOverview *strip = window.overviewStrip();
    QTRY_VERIFY(!strip->shownColumns().isEmpty());

    // The highlight covers the block: 200000 samples from 0.
    const double scale = double(strip->width()) / double(kSamples);
    QCOMPARE(strip->blockRect().left(), 0);
    QVERIFY(std::abs(strip->blockRect().right() + 1 - int(std::ceil(200000 * scale))) <= 1);

    // A click centres the block on the sample under the pointer.
    const int x = strip->width() * 3 / 5;
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
    const qint64 expected = strip->sampleAt(x) - 100000;
    QCOMPARE(window.currentFirstSample(), expected);
    QCOMPARE(window.form().numBlockLineEdit->text(), QString::number(expected));
    QVERIFY(std::abs(strip->blockRect().left() - int(std::floor(expected * scale))) <= 1);

    // A drag past the end keeps the block inside the file.
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
    QMouseEvent drag(QEvent::MouseMove, QPointF(strip->width() - 1, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &drag);
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip->width() - 1, 10));
    QVERIFY(window.currentFirstSample() + window.currentBlock().size() <= kSamples);
    QVERIFY(window.currentFirstSample() > expected);
}

// A strip 800 pixels wide over a 10-minute recording at 1 kHz: 750 samples a column.
void TestOverview::stripTicksSpanRulerAndPointer()
{
    constexpr qint64 samples = 600000;
    QWidget frame;
    auto *grid = new QGridLayout(&frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *strip = new DOverview(&frame);
    auto *ruler = new DRuler(strip, Qt::BottomEdge, &frame);
    grid->addWidget(strip, 0, 0);
    grid->addWidget(ruler, 1, 0);
    strip->setFixedSize(800, 60);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVector<OverviewBin> bins(1000);
    for (OverviewBin &bin : bins) {
        bin.samples = samples / 1000;
        bin.peakPower = 4.0f;
        bin.powerSum = double(bin.samples);
    }
    strip->setBins(bins, samples);
    strip->setSampleRate(1000.0);

    // Ticks from the top in their colours, at sample · 800 / 600000; one past the end is left out.
    const QRgb red = qRgb(255, 0, 0), cyan = qRgb(0, 255, 255), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    strip->setTicks({{150000, red}, {300749, cyan}, {599999, blue}, {600000, white}});
    const QImage picture = strip->plotPicture();
    const int length = 60 / 4;
    for (const auto &[x, colour] : {std::pair{200, red}, std::pair{400, cyan}, std::pair{799, blue}}) {
        QCOMPARE(picture.pixel(x, 0), colour);
        QCOMPARE(picture.pixel(x, length - 1), colour);
        QVERIFY(picture.pixel(x, length) != colour);
        QVERIFY(picture.pixel(x - 1, 0) != colour);
        if (x + 1 < 800)
            QVERIFY(picture.pixel(x + 1, 0) != colour);
    }
    for (int x = 0; x < 800; ++x)
        QVERIFY(picture.pixel(x, 0) != white);

    // 100 samples are a seventh of a column: the span still shows 3 pixels wide, also at the end.
    strip->setBlockSpan(300000, 100);
    QCOMPARE(strip->blockRect().width(), 3);
    QCOMPARE(strip->blockRect().left(), 400);
    strip->setBlockSpan(samples - 10, 10);
    QCOMPARE(strip->blockRect().width(), 3);
    QCOMPARE(strip->blockRect().right(), 799);

    // The time ruler in minutes and seconds, a minute a label, none past the end.
    const RulerTicks time = ruler->currentTicks();
    QCOMPARE(time.unit, QStringLiteral("m:s"));
    QCOMPARE(time.ticks.first().label, QStringLiteral("0:00"));
    QCOMPARE(time.ticks.last().label, QStringLiteral("10:00"));
    QCOMPARE(time.ticks.size(), 11);
    QVERIFY(std::fabs(time.ticks[5].pixel - 400.0) < 1e-6);

    // The time under the pointer: column 400 holds samples 300000 .. 300749, its middle 300375.
    QVERIFY(strip->pointerTimeText().isEmpty());
    move(strip, QPoint(400, 30));
    QCOMPARE(strip->pointerTimeText(), QStringLiteral("5:00.375"));
    move(strip, QPoint(10, 30));
    QCOMPARE(strip->pointerTimeText(), QStringLiteral("7.875 s"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(strip, &leave);
    QVERIFY(strip->pointerTimeText().isEmpty());
}

TARVIX_WINDOW_TEST_MAIN(TestOverview)
#include "test_overview.moc"
