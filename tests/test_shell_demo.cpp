// The generated demo set: its files, its markers, and that a preamble search over a default
// block finds exactly the bursts the layout header promises. The correlation here is a direct
// sum, independent of the program's own search.
#include "demolayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <complex>

namespace {

using Cplx = std::complex<double>;

QString demoPath(const QString &name)
{
    return QStringLiteral(TARVIX_DEMO_DIR) + QLatin1Char('/') + name;
}

// Reads interleaved 16-bit I/Q pairs, 4 bytes per sample; first and count are in samples. For
// first = 200000 the seek goes to byte 800000. A negative count reads to the end, a failed open
// gives an empty vector, and a trailing partial sample is dropped by the division.
QVector<Cplx> readInt16IQ(const QString &path, qint64 first = 0, qint64 count = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(first * 4);
    const QByteArray bytes = count < 0 ? file.readAll() : file.read(count * 4);
    QVector<Cplx> out(bytes.size() / 4);
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    for (int k = 0; k < out.size(); ++k) {
        // Builds each value from the low byte plus the high byte shifted by 8, then casts to
        // qint16 to get the sign. Bytes 0x01 0x00 give 1, and 0xFF 0xFF give -1.
        const qint16 re = qint16(p[4 * k] | (p[4 * k + 1] << 8));
        const qint16 im = qint16(p[4 * k + 2] | (p[4 * k + 3] << 8));
        out[k] = Cplx(re, im);
    }
    return out;
}

// |R[n]| for R[n] = sum_k x[k] conj(q[k + n - K]), n = 0 .. K + L - 1.
QVector<double> correlationMagnitudes(const QVector<Cplx> &x, const QVector<Cplx> &q)
{
    // Lag n puts q[0] on x[K - n], and kFrom/kTo keep q's index within 0 .. L-1. For n = 0 the
    // range is empty and the value is 0. For n = K + L - 1 only k = 0 is summed, against q[L-1].
    const int K = x.size(), L = q.size();
    QVector<double> mag(K + L);
    for (int n = 0; n < K + L; ++n) {
        Cplx sum = 0;
        const int kFrom = std::max(0, K - n), kTo = std::min(K, K - n + L);
        for (int k = kFrom; k < kTo; ++k)
            sum += x[k] * std::conj(q[k + n - K]);
        mag[n] = std::abs(sum);
    }
    return mag;
}

// position is the sample in the block where the preamble starts. ratioToThreshold is the peak
// magnitude divided by the detection threshold.
struct Peak { int position; double ratioToThreshold; };

// Groups of lags above 5 x mean, split at gaps over 1000, reduced to their strongest lag.
QVector<Peak> searchPeaks(const QVector<double> &mag, int K)
{
    // The mean runs over all K + L lags, including the partial overlaps at both ends.
    double mean = 0;
    for (double m : mag)
        mean += m;
    mean /= mag.size();
    const double threshold = 5 * mean;
    QVector<Peak> peaks;
    // previous starts far below zero, so the first lag above the threshold always opens a new
    // group.
    int previous = -100000, best = -1;
    // A burst starting at sample s peaks at lag K - s, so K - best gives s back. For K = 200000,
    // lag 160000 gives 40000. Positions fall as n rises, so prepending leaves the list in
    // ascending order.
    auto close = [&] {
        if (best >= 0)
            peaks.prepend({std::max(0, K - best), mag[best] / threshold});
    };
    for (int n = 0; n < mag.size(); ++n) {
        if (mag[n] <= threshold)
            continue;
        // More than 1000 lags since the last lag above the threshold closes the old group and
        // starts a new one. Otherwise the group keeps its strongest lag.
        if (n - previous > 1000) {
            close();
            best = n;
        } else if (mag[n] > mag[best]) {
            best = n;
        }
        previous = n;
    }
    // Closes the group still open when the scan ends.
    close();
    return peaks;
}

} // namespace

class TestShellDemo : public QObject
{
    Q_OBJECT

private slots:
    void filesHaveTheirLengths()
    {
        using namespace DemoLayout;
        // Each file's byte size must be its sample count times the 4 bytes of one I/Q pair.
        QCOMPARE(QFileInfo(demoPath("demo.sgn")).size(), qint64(SampleCount) * 4);
        QCOMPARE(QFileInfo(demoPath("demo2.sgn")).size(), qint64(Demo2SampleCount) * 4);
        QCOMPARE(QFileInfo(demoPath("preamble.pre")).size(), qint64(PreambleLength) * 4);
    }

    void samplesStayWellInsideSixteenBits()
    {
        for (const char *name : {"demo.sgn", "demo2.sgn", "preamble.pre"}) {
            const QVector<Cplx> s = readInt16IQ(demoPath(name));
            QVERIFY(!s.isEmpty());
            double peak = 0;
            for (const Cplx &c : s)
                peak = std::max({peak, std::abs(c.real()), std::abs(c.imag())});
            // Every real or imaginary part must stay below 16000, well inside the 16-bit range.
            QVERIFY2(peak < 16000, name);
        }
    }

    void preambleIsInsideEveryBurst()
    {
        using namespace DemoLayout;
        const QVector<Cplx> preamble = readInt16IQ(demoPath("preamble.pre"));
        // Subtracts the preamble from the file at each burst start. What is left must stay under
        // the carrier amplitude plus six noise sigmas.
        for (int start : BurstStarts) {
            const QVector<Cplx> burst = readInt16IQ(demoPath("demo.sgn"), start, PreambleLength);
            // The burst holds preamble + carrier + noise: the rest stays at background level.
            double worst = 0;
            for (int i = 0; i < PreambleLength; ++i)
                worst = std::max(worst, std::abs(burst[i] - preamble[i]));
            QVERIFY2(worst < CarrierAmplitude + 6 * NoiseSigma, qPrintable(QString::number(start)));
        }
    }

    void markerFileListsSomeBurstStartsInTwoColours()
    {
        using namespace DemoLayout;
        QFile file(demoPath("demo.pos"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
        // Each line holds a start sample, a colour and a label. Its first field must equal the
        // start of the burst that MarkedBursts names for that line.
        QCOMPARE(lines.size(), MarkerCount);
        QCOMPARE(lines.at(0), QStringLiteral("40000 #ff0000 Burst"));
        QCOMPARE(lines.at(1), QStringLiteral("120000 #00a0ff Start"));
        for (int i = 0; i < MarkerCount; ++i)
            QCOMPARE(lines.at(i).section(' ', 0, 0).toInt(), BurstStarts[MarkedBursts[i].burst]);
    }

    void searchFindsTheBurstsOfADefaultBlock_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVector<int>>("expected");
        // first is the block's offset in the file, and expected holds the positions relative to
        // the block. The second block's 30000 is sample 230000 of the file.
        QTest::newRow("demo, first block") << 0 << "demo.sgn" << QVector<int>{40000, 120000};
        QTest::newRow("demo, second block") << 200000 << "demo.sgn" << QVector<int>{30000, 110000};
        QTest::newRow("demo, last 200000") << 280000 << "demo.sgn" << QVector<int>{30000, 140000};
        QTest::newRow("demo2, whole") << 0 << "demo2.sgn" << QVector<int>{DemoLayout::Demo2BurstStart};
    }

    void searchFindsTheBurstsOfADefaultBlock()
    {
        QFETCH(int, first);
        QFETCH(QString, file);
        QFETCH(QVector<int>, expected);
        // 200000 samples, the same as the window's default block size.
        const QVector<Cplx> block = readInt16IQ(demoPath(file), first, 200000);
        const QVector<Cplx> preamble = readInt16IQ(demoPath("preamble.pre"));
        const QVector<Peak> peaks = searchPeaks(correlationMagnitudes(block, preamble), block.size());
        QCOMPARE(peaks.size(), expected.size());
        for (int i = 0; i < peaks.size(); ++i) {
            QCOMPARE(peaks[i].position, expected[i]);
            // Clearly above the threshold, not just over it.
            QVERIFY2(peaks[i].ratioToThreshold > 3, qPrintable(QString::number(peaks[i].ratioToThreshold)));
        }
    }

    // Runs the generator into a fresh directory and requires an exit code of 0 and byte-identical
    // copies of all four files.
    void generatorWritesTheSameBytesAgain()
    {
        const QString tool = QCoreApplication::applicationDirPath() + "/../tools/tarvix_make_demo";
        if (!QFileInfo::exists(tool))
            QSKIP("generator not found beside the tests");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(QProcess::execute(tool, {dir.path()}), 0);
        for (const char *name : {"demo.sgn", "demo2.sgn", "preamble.pre", "demo.pos"}) {
            QFile a(demoPath(name)), b(dir.filePath(name));
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QVERIFY2(a.readAll() == b.readAll(), name);
        }
    }
};

QTEST_GUILESS_MAIN(TestShellDemo)
#include "test_shell_demo.moc"
