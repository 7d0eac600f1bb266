// Links: tarvix_analysis
// The burst detector's noise floor: the running quantile against sorting the same levels, the
// thresholds against the false-alarm rate their formula promises for Gaussian noise, the scan in
// pieces against one pass, a frame's runs of active cells against a scan of its bytes.
#include "bandlevel.h"
#include "binfloors.h"
#include "burstscan.h"
#include "framelevels.h"
#include "framesource.h"
#include "blockfile.h"
#include "rawsamples.h"
#include "kerneldispatch.h"
#include "levelquantiles.h"
#include "regiontracker.h"
#include "slidingmedian.h"
#include "testbursts.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <deque>

class TestBurstsFloor : public QObject
{
    Q_OBJECT

private slots:
    void runningQuantileIsTheSortedOne_data();
    void runningQuantileIsTheSortedOne();
    void slidingMediansAreTheSortedOnes_data();
    void slidingMediansAreTheSortedOnes();
    void levelsFollowThePower();
    void frameLevelsAreTheAveragedDftPowers();
    void bandLevelIsTheQuarterOfEveryOtherBin();
    void framesAreTheReadersRuns();
    void thresholdsKeepTheirFalseAlarmRate_data();
    void thresholdsKeepTheirFalseAlarmRate();
    void aCarrierBinIsFoundAgainstItsNeighbours();
    void piecesGiveWhatOnePassGives();
    void aFramesRegionsAreItsRunsOfActiveCells();
};

// Frames enter and leave a window; at every update each bin's quantile lies within the level the
// sorted window has at that rank. Updates seldom enough that frames enter and leave between two
// (their counts cancel), bins in more than one block, and a window that shrinks at the end.
void TestBurstsFloor::runningQuantileIsTheSortedOne_data()
{
    QTest::addColumn<int>("bins");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("updateEvery");
    QTest::newRow("7 bins, every frame") << 7 << 37 << 1;
    QTest::newRow("7 bins, every 50") << 7 << 37 << 50;
    QTest::newRow("70 bins, window 300, every 7") << 70 << 300 << 7;
    QTest::newRow("33 bins, window 5, every 80") << 33 << 5 << 80;
}

void TestBurstsFloor::runningQuantileIsTheSortedOne()
{
    QFETCH(int, bins);
    QFETCH(int, window);
    QFETCH(int, updateEvery);
    const double fraction = 0.1;
    const int steps = 1000;
    LevelQuantiles quantiles(bins, fraction);
    std::deque<std::vector<quint8>> frames;
    TestBursts::Random random(3);
    for (int step = 0; step < steps; ++step) {
        if (step < steps - window / 2) {
            std::vector<quint8> frame(static_cast<size_t>(bins));
            for (int b = 0; b < bins; ++b)  // a drifting level per bin, a jump half-way
                frame[size_t(b)] = quint8(std::clamp(60 + b % 13 * 10 + (step > 250 ? 40 : 0) + random.below(30), 0, 254));
            quantiles.add(frame.data());
            frames.push_back(frame);
        }
        if (int(frames.size()) > window || (step >= steps - window / 2 && frames.size() > 1)) {
            quantiles.removeOldest();
            frames.pop_front();
        }
        if (step % updateEvery != 0)
            continue;
        quantiles.update();
        QCOMPARE(quantiles.frames(), int(frames.size()));
        const int rank = std::min(int(frames.size()) - 1, int(fraction * double(frames.size())));
        for (int b = 0; b < bins; ++b) {
            std::vector<int> column;
            for (const auto &f : frames)
                column.push_back(f[size_t(b)]);
            std::sort(column.begin(), column.end());
            const double q = quantiles.quantile(b);
            QVERIFY2(q >= column[size_t(rank)] && q < column[size_t(rank)] + 1,
                     qPrintable(QStringLiteral("step %1 bin %2: %3 vs %4").arg(step).arg(b).arg(q).arg(column[size_t(rank)])));
        }
    }
}

// Each element's median of its neighbours within the half width, against sorting that window:
// windows cut by both ends, wider than the values, ties, and runs of equal values.
void TestBurstsFloor::slidingMediansAreTheSortedOnes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("halfWidth");
    QTest::addColumn<int>("distinct");  // values drawn from this many
    QTest::newRow("empty") << 0 << 3 << 100;
    QTest::newRow("one") << 1 << 4 << 100;
    QTest::newRow("no neighbours") << 9 << 0 << 100;
    QTest::newRow("narrow") << 50 << 2 << 1000;
    QTest::newRow("the fine bins'") << 1024 << 64 << 100000;
    QTest::newRow("wider than all") << 20 << 40 << 1000;
    QTest::newRow("ties") << 300 << 16 << 3;
    QTest::newRow("all equal") << 40 << 5 << 1;
}

void TestBurstsFloor::slidingMediansAreTheSortedOnes()
{
    QFETCH(int, count);
    QFETCH(int, halfWidth);
    QFETCH(int, distinct);
    TestBursts::Random random(quint64(count * 31 + halfWidth));
    std::vector<double> values(static_cast<size_t>(count));
    for (double &v : values)
        v = 40.0 + 0.25 * random.below(distinct);
    std::vector<double> medians;
    slidingMedians(values, halfWidth, medians);
    QCOMPARE(int(medians.size()), count);
    for (int i = 0; i < count; ++i) {
        std::vector<double> window(values.begin() + std::max(0, i - halfWidth),
                                   values.begin() + std::min(count, i + halfWidth + 1));
        std::sort(window.begin(), window.end());
        QCOMPARE(medians[size_t(i)], window[window.size() / 2]);
    }
}

// A level is the float's exponent and three bits of its mantissa: a power and the power at its
// level differ by less than one step (12.5 %), and the continuous level inverts powerOfRawLevel.
void TestBurstsFloor::levelsFollowThePower()
{
    for (double power : {1e-30, 3.7e-3, 1.0, 1.9, 2.0, 1234.5, 6.02e23}) {
        const int level = FrameLevels::rawLevel(float(power));
        QVERIFY(FrameLevels::powerOfRawLevel(level) <= power * (1 + 1e-6));
        QVERIFY(FrameLevels::powerOfRawLevel(level + 1) > power * (1 - 1e-6));
        QVERIFY(std::abs(FrameLevels::powerOfRawLevel(FrameLevels::continuousRawLevel(float(power))) / power - 1) < 1e-6);
    }
    QCOMPARE(FrameLevels::rawLevel(0.0f), 0);
    QCOMPARE(FrameLevels::rawLevel(1.0f), 127 * 8);
}

// The levels of a few frames (noise, a tone, a pulse) against a direct DFT in double of each
// Hann-windowed frame, bins from the lowest frequency up, averaged with the frame before: the
// same level, or one off where float rounding meets a step, in every path the kernels take.
void TestBurstsFloor::frameLevelsAreTheAveragedDftPowers()
{
    for (int n : {64, 256, 1024}) {
        std::vector<double> w(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            w[size_t(k)] = 0.5 - 0.5 * std::cos(2 * M_PI * k / (n - 1));
        TestBursts::Random random{std::uint64_t(n)};
        std::vector<std::vector<Complex32f>> frames(4, std::vector<Complex32f>(static_cast<size_t>(n)));
        for (size_t f = 0; f < frames.size(); ++f) {
            for (int k = 0; k < n; ++k) {
                const double tone = f == 1 ? 30 * std::cos(2 * M_PI * 0.173 * k) : 0.0;
                const double pulse = f == 2 && k > n / 3 && k < n / 2 ? 200.0 : 0.0;
                frames[f][size_t(k)] = Complex32f{float(random.gaussian() + tone + pulse),
                                                  float(random.gaussian() + (f == 1 ? 30 * std::sin(2 * M_PI * 0.173 * k) : 0.0))};
            }
        }
        auto dftPowers = [&](const std::vector<Complex32f> &frame) {
            std::vector<double> p(static_cast<size_t>(n));
            for (int b = 0; b < n; ++b) {
                const int bin = b - n / 2;  // the lowest frequency first
                double re = 0, im = 0;
                for (int k = 0; k < n; ++k) {
                    const double a = -2 * M_PI * double(bin) * k / n;
                    const double xr = frame[size_t(k)].re * w[size_t(k)], xi = frame[size_t(k)].im * w[size_t(k)];
                    re += xr * std::cos(a) - xi * std::sin(a);
                    im += xr * std::sin(a) + xi * std::cos(a);
                }
                p[size_t(b)] = re * re + im * im;
            }
            return p;
        };
        const int base = 900;
        for (kernels::Path path : {kernels::Path::Baseline, kernels::Path::Avx2}) {
            if (!kernels::setActivePath(path))
                continue;
            FrameLevels levels(n);
            levels.setBase(base);
            std::vector<quint8> cells(static_cast<size_t>(n));
            std::vector<double> before = dftPowers(frames[0]);
            int differing = 0;
            for (const auto &frame : frames) {
                const std::vector<double> now = dftPowers(frame);
                levels.levels(frame.data(), cells.data());
                for (int b = 0; b < n; ++b) {
                    const double mean = 0.5 * (now[size_t(b)] + before[size_t(b)]);
                    const int expected = std::clamp(FrameLevels::rawLevel(float(mean)) - base, 0, 254);
                    QVERIFY2(std::abs(int(cells[size_t(b)]) - expected) <= 1,
                             qPrintable(QStringLiteral("size %1 bin %2: %3 vs %4").arg(n).arg(b).arg(cells[size_t(b)]).arg(expected)));
                    differing += cells[size_t(b)] != expected;
                }
                before = now;
            }
            QVERIFY2(differing <= n / 16, qPrintable(QString::number(differing)));
        }
        kernels::setActivePath(kernels::supported(kernels::Path::Avx2) ? kernels::Path::Avx2 : kernels::Path::Baseline);
    }
}

// The band level is the quarter quantile of the even bins' levels: against sorting them, for
// frames of noise, of a burst over most of the band, and of one level throughout.
void TestBurstsFloor::bandLevelIsTheQuarterOfEveryOtherBin()
{
    TestBursts::Random random(9);
    for (int bins : {64, 256, 4096, 5}) {
        for (int shape = 0; shape < 3; ++shape) {
            std::vector<quint8> cells(static_cast<size_t>(bins));
            for (int b = 0; b < bins; ++b)
                cells[size_t(b)] = quint8(shape == 2 ? 77 : 60 + random.below(25) + (shape == 1 && b > bins / 5 ? 120 : 0));
            std::vector<int> even;
            for (int b = 0; b < bins; b += 2)
                even.push_back(cells[size_t(b)]);
            std::sort(even.begin(), even.end());
            for (kernels::Path path : {kernels::Path::Baseline, kernels::Path::Avx2}) {
                if (kernels::setActivePath(path))
                    QCOMPARE(bandLevel(cells.data(), bins), even[size_t(even.size() / 4)]);
            }
        }
    }
    kernels::setActivePath(kernels::supported(kernels::Path::Avx2) ? kernels::Path::Avx2 : kernels::Path::Baseline);
}

// Frames as the scan takes them, in order and out of it, against the reader's run of each
// frame: a header before the samples, a last frame that passes the end, and a file cut short
// after the scan was planned (its missing samples are zeros, as the reader gives them).
void TestBurstsFloor::framesAreTheReadersRuns()
{
    QTemporaryDir dir;
    const int frameSize = 64;
    std::vector<float> window(static_cast<size_t>(frameSize));
    for (int k = 0; k < frameSize; ++k)
        window[size_t(k)] = float(0.5 - 0.5 * std::cos(2 * M_PI * k / frameSize));
    for (int resolution : {int(ResolutionU8), int(ResolutionS8), int(ResolutionS16), int(ResolutionF32)}) {
        Recording recording;
        recording.path = dir.filePath(QStringLiteral("frames%1.raw").arg(resolution));
        recording.resolution = resolution;
        recording.sampleRate = 1000000;
        recording.dataOffset = 44;
        const qint64 samples = (qint64(1) << 16) + 3 * frameSize + 17;  // two slices, a part frame
        const int b = bytesPerSample(resolution);
        QByteArray bytes(int(recording.dataOffset + samples * b), '\0');
        TestBursts::Random random{5};
        for (char &c : bytes)
            c = char(random.below(256));
        if (resolution == ResolutionF32) {  // finite floats, so that the conversion keeps them
            for (qint64 k = recording.dataOffset; k + 4 <= bytes.size(); k += 4) {
                const float v = float(random.gaussian());
                std::memcpy(bytes.data() + k, &v, 4);
            }
        }
        QVERIFY(writeFile(recording.path, bytes));
        const qint64 frames = (samples + frameSize - 1) / frameSize;
        std::vector<qint64> order;
        for (qint64 f = 0; f < frames; ++f)
            order.push_back(f);
        order.push_back(3);
        order.push_back(frames - 1);
        for (bool shortened : {false, true}) {
            QFile file(recording.path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            FrameSource source(file, recording, samples, frameSize);
            if (shortened)
                QVERIFY(QFile::resize(recording.path, recording.dataOffset + (samples - 5000) * b));
            std::vector<Complex32f> expected(static_cast<size_t>(frameSize)), windowed(expected.size());
            for (qint64 f : order) {
                const Complex32f *got = source.frame(f);
                readSampleRun(file, recording, f * frameSize, frameSize, expected.data());
                QVERIFY2(std::memcmp(got, expected.data(), expected.size() * sizeof(Complex32f)) == 0,
                         qPrintable(QStringLiteral("resolution %1 frame %2").arg(resolution).arg(f)));
                // Windowed as it is read: the run's samples times the window, bit for bit.
                source.windowedFrame(f, window.data(), windowed.data());
                for (int k = 0; k < frameSize; ++k) {
                    const float re = expected[size_t(k)].re * window[size_t(k)];
                    const float im = expected[size_t(k)].im * window[size_t(k)];
                    QVERIFY2(std::memcmp(&windowed[size_t(k)].re, &re, 4) == 0 && std::memcmp(&windowed[size_t(k)].im, &im, 4) == 0,
                             qPrintable(QStringLiteral("windowed, resolution %1 frame %2").arg(resolution).arg(f)));
                }
            }
            if (shortened)
                QVERIFY(writeFile(recording.path, bytes));
        }
    }
}

// Frames of complex Gaussian noise: a bin's cells cross the threshold (over the mean noise
// power, averaged over two frames) about as often as a Gamma law of shape 2 says,
// exp(-2k)(1 + 2k) for a threshold k times the mean, within the levels' half-step rounding.
void TestBurstsFloor::thresholdsKeepTheirFalseAlarmRate_data()
{
    QTest::addColumn<double>("thresholdDb");
    QTest::newRow("4 dB") << 4.0;
    QTest::newRow("6 dB") << 6.0;
    QTest::newRow("8 dB") << 8.0;
}

void TestBurstsFloor::thresholdsKeepTheirFalseAlarmRate()
{
    QFETCH(double, thresholdDb);
    const int n = 128;
    FrameLevels levels(n);
    const double mean = 2.0 * levels.windowEnergy();  // unit variance per component
    const int base = FrameLevels::rawLevel(float(mean)) - 100;
    levels.setBase(base);
    LevelQuantiles quantiles(n, 0.1);
    BinFloors floors(n, base, 0.1, thresholdDb);
    TestBursts::Random random(7);
    std::vector<Complex32f> frame(static_cast<size_t>(n));
    std::vector<quint8> cells(static_cast<size_t>(n));
    auto next = [&] {
        for (Complex32f &z : frame)
            z = Complex32f{float(random.gaussian()), float(random.gaussian())};
        levels.levels(frame.data(), cells.data());
    };
    for (int f = 0; f < 1000; ++f) {
        next();
        quantiles.add(cells.data());
    }
    quantiles.update();
    floors.update(quantiles);
    QVERIFY(!floors.hasCarrier());
    double noise = 0;
    for (int b = 0; b < n; ++b)
        noise += floors.noise()[b] / n;
    QVERIFY2(std::abs(10 * std::log10(noise / mean)) < 0.5, qPrintable(QString::number(noise / mean)));

    qint64 crossed = 0, total = 0;
    for (int f = 0; f < 4000; ++f) {
        next();
        for (int b = 0; b < n; ++b)
            crossed += cells[size_t(b)] >= floors.threshold()[b];
        total += n;
    }
    const double rate = double(crossed) / double(total);
    auto expected = [](double db) {
        const double k = std::pow(10.0, db / 10);
        return std::exp(-2 * k) * (1 + 2 * k);
    };
    QVERIFY2(rate > expected(thresholdDb + 0.6) && rate < expected(thresholdDb - 0.6),
             qPrintable(QStringLiteral("%1 against %2").arg(rate).arg(expected(thresholdDb))));
}

// One bin 20 dB above its neighbours all the time: a carrier, found against their floor, and
// its noise taken from theirs.
void TestBurstsFloor::aCarrierBinIsFoundAgainstItsNeighbours()
{
    const int n = 64;
    const int carrier = 10;
    LevelQuantiles quantiles(n, 0.1);
    std::vector<quint8> cells(static_cast<size_t>(n));
    for (int f = 0; f < 200; ++f) {
        for (int b = 0; b < n; ++b)
            cells[size_t(b)] = quint8(100 + (f * 7 + b * 3) % 20 + (b == carrier ? 53 : 0));
        quantiles.add(cells.data());
    }
    quantiles.update();
    BinFloors floors(n, 900, 0.1, 6.0);
    floors.update(quantiles);
    QVERIFY(floors.hasCarrier());
    for (int b = 0; b < n; ++b) {
        QCOMPARE(bool(floors.carrier()[b]), b == carrier);
        QCOMPARE(floors.carrierThreshold()[b] < 255, b == carrier);
    }
    QVERIFY(floors.carrierThreshold()[carrier] < 153);  // the carrier's cells cross it
    QVERIFY(floors.threshold()[carrier] > 153);         // its own floor: only bursts above it cross
    QCOMPARE(floors.noise()[carrier], floors.noise()[carrier + 1]);
}

// A recording with bursts everywhere, one at each joint: scanned in 1, 2, 3 and 5 pieces and
// stitched, the regions are those of one pass.
void TestBurstsFloor::piecesGiveWhatOnePassGives()
{
    QTemporaryDir dir;
    Recording recording;
    recording.path = dir.filePath(QStringLiteral("pieces.cs16"));
    recording.resolution = ResolutionS16;
    recording.sampleRate = 1000000;
    const qint64 total = 3000000;
    QVector<TestBursts::Sample> samples = TestBursts::noise(total, 100, 21);
    TestBursts::Random random(22);
    for (qint64 at = 20000; at < total - 40000; at += 37000 + random.below(20000)) {
        TestBursts::Shape shape;
        shape.keying = TestBursts::Keying(random.below(4));
        shape.start = at;
        shape.length = 2000 + random.below(30000);
        shape.offsetHz = random.uniform(-400000, 400000);
        shape.symbolRate = random.uniform(1000, 20000);
        shape.deviationHz = shape.symbolRate;
        shape.snrDb = random.uniform(8, 25);
        shape.seed = quint64(at);
        TestBursts::addBurst(samples, shape, 1e6, 100);
    }
    QVERIFY(writeFile(recording.path, TestBursts::toCs16(samples, 10)));
    BurstScanPlan plan = BurstScanPlan::make(recording, total, BurstSettings());
    QString reason;
    QVERIFY(plan.probe(&reason));
    std::atomic<bool> stop{false};
    auto scan = [&](int pieces) {
        std::vector<std::vector<BurstRegion>> regions;
        for (int p = 0; p < pieces; ++p) {
            std::atomic<qint64> done{0};
            BurstPieceResult piece = scanBurstPiece(plan, plan.frames * p / pieces, plan.frames * (p + 1) / pieces, done, stop);
            regions.push_back(piece.regions);
        }
        return stitchPieces(plan, regions);
    };
    const std::vector<BurstRegion> one = scan(1);
    QVERIFY(one.size() > 40);
    for (int pieces : {2, 3, 5}) {
        const std::vector<BurstRegion> many = scan(pieces);
        QCOMPARE(many.size(), one.size());
        for (size_t i = 0; i < one.size(); ++i) {
            QCOMPARE(many[i].firstFrame, one[i].firstFrame);
            QCOMPARE(many[i].lastFrame, one[i].lastFrame);
            QCOMPARE(many[i].lowBin, one[i].lowBin);
            QCOMPARE(many[i].highBin, one[i].highBin);
            QCOMPARE(many[i].cells, one[i].cells);
        }
    }
}

// One frame's regions are its runs: active cells (level at or over the threshold) with at most
// gapBins inactive bins between them that are not bridges, kept with two cells or a strong one.
// Against a scan bin by bin, for widths across the words of 64 bins, sparse and dense frames.
void TestBurstsFloor::aFramesRegionsAreItsRunsOfActiveCells()
{
    TestBursts::Random random(11);
    const int gapBins = 3;
    for (int bins : {5, 64, 65, 130, 256, 1030}) {
        for (int density : {2, 10, 40, 90}) {
            for (int trial = 0; trial < 20; ++trial) {
                std::vector<quint8> levels(static_cast<size_t>(bins)), threshold(levels.size()), strong(levels.size()),
                    bridge(levels.size());
                const bool bridged = trial % 2 == 1;
                for (int b = 0; b < bins; ++b) {
                    threshold[size_t(b)] = quint8(100 + random.below(20));
                    strong[size_t(b)] = quint8(threshold[size_t(b)] + 8);
                    const bool active = int(random.below(100)) < density;
                    levels[size_t(b)] = quint8(active ? threshold[size_t(b)] + random.below(16) : random.below(threshold[size_t(b)]));
                    bridge[size_t(b)] = bridged && random.below(4) == 0;
                }
                struct Expected { int low, high; qint64 cells, strongCells; };
                std::vector<Expected> expected;
                for (int b = 0; b < bins;) {
                    if (levels[size_t(b)] < threshold[size_t(b)]) {
                        ++b;
                        continue;
                    }
                    Expected run{b, b, 0, 0};
                    int gap = 0;
                    int k = b;
                    for (; k < bins; ++k) {
                        if (levels[size_t(k)] >= threshold[size_t(k)]) {
                            run.high = k;
                            ++run.cells;
                            run.strongCells += levels[size_t(k)] >= strong[size_t(k)];
                            gap = 0;
                        } else if (!bridge[size_t(k)] && ++gap > gapBins) {
                            break;
                        }
                    }
                    b = k;
                    if (run.cells >= 2 || run.strongCells > 0)
                        expected.push_back(run);
                }
                RegionTracker tracker(bins, 2, gapBins);
                const std::vector<float> noise(levels.size(), 1.0f);
                tracker.addFrame(5, levels.data(), threshold.data(), strong.data(), noise.data(), 1.0f,
                                 bridged ? bridge.data() : nullptr);
                std::vector<BurstRegion> found;
                tracker.closeAll(found);
                std::sort(found.begin(), found.end(), [](const BurstRegion &a, const BurstRegion &b) { return a.lowBin < b.lowBin; });
                const QString where = QStringLiteral("%1 bins, %2 %, trial %3").arg(bins).arg(density).arg(trial);
                QVERIFY2(found.size() == expected.size(), qPrintable(where));
                for (size_t i = 0; i < found.size(); ++i) {
                    QVERIFY2(found[i].lowBin == expected[i].low && found[i].highBin == expected[i].high, qPrintable(where));
                    QVERIFY2(found[i].cells == expected[i].cells && found[i].strongCells == expected[i].strongCells, qPrintable(where));
                    QVERIFY2(found[i].firstFrame == 5 && found[i].lastFrame == 5, qPrintable(where));
                }
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestBurstsFloor)
#include "test_bursts_floor.moc"
