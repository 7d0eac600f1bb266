// Large blocks read on a worker thread: the same block and frame data as the synchronous read,
// one announcement when all of it is in, newer requests superseding older ones, and blocks
// refused for memory before anything is allocated.
#include "blockmemory.h"
#include "planedensity.h"
#include "session.h"
#include "testfiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cstring>

namespace {

constexpr qint64 kBig = Session::kSynchronousBlockLimit + 12345;

// 16-bit samples whose I is the sample's index modulo 30000 and whose Q is its negation, so
// every block shows where it was read from.
QByteArray rampBytes(qint64 n)
{
    QByteArray bytes(int(n * 4), Qt::Uninitialized);
    for (qint64 k = 0; k < n; ++k) {
        const auto v = qint16(k % 30000);
        qToLittleEndian<qint16>(v, bytes.data() + 4 * k);
        qToLittleEndian<qint16>(qint16(-v), bytes.data() + 4 * k + 2);
    }
    return bytes;
}

Recording rampRecording(const QString &path)
{
    Recording recording;
    recording.path = path;
    recording.resolution = ResolutionS16;
    recording.sampleRate = 48000;
    return recording;
}

// A product of the samples, and one of the frame data.
void countPlane(const BlockFrames &frames, const QSize &size, QVector<int> &counts)
{
    planeDensityCounts(frames.block, size.width(), size.height(), counts);
}

struct FrameSum
{
    double sum = 0.0;
    int values = 0;
};

double directSum(const QVector<float> &values)
{
    double sum = 0.0;
    for (float v : values)
        sum += v;
    return sum;
}

void sumFrames(const BlockFrames &frames, const int &, FrameSum &made)
{
    made.sum = directSum(frames.frameData);
    made.values = frames.frameData.size();
}

bool sameSamples(const SampleBlock &a, const SampleBlock &b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(Complex32f)) == 0;
}

}  // namespace

class TestSessionWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath(QStringLiteral("ramp.pcm"));
        QVERIFY(writeFile(path, rampBytes(3 * kBig)));
    }

    void workerGivesWhatTheSynchronousReadGives()
    {
        FrameSettings settings;
        settings.windowSize = 1024;
        settings.logMode = true;

        Session reference;
        reference.openRecording(rampRecording(path));
        reference.setCenterFrequency(1000.0);
        reference.setFrameSettings(settings);
        QCOMPARE(reference.readBlock(100, kBig).status, BlockReadResult::Read);

        Session session;
        session.openRecording(rampRecording(path));
        session.setCenterFrequency(1000.0);
        session.setFrameSettings(settings);
        QSignalSpy changed(&session, &Session::blockChanged);
        QSignalSpy progress(&session, &Session::blockProgress);
        QSignalSpy idle(&session, &Session::blockReadIdle);
        session.startBlockRead(100, kBig);
        // Nothing changes before the worker is done: the call returns at once.
        QCOMPARE(changed.count(), 0);
        QVERIFY(session.block().isEmpty());
        QVERIFY(session.blockReadRunning());
        QVERIFY(changed.wait(20000));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!session.blockReadRunning());
        QCOMPARE(idle.count(), 1);
        QVERIFY(progress.count() >= 2);
        const QList<QVariant> last = progress.last();
        QCOMPARE(last.at(0).toLongLong(), last.at(1).toLongLong());

        QCOMPARE(session.firstSample(), qint64(100));
        QCOMPARE(session.fileSamplesAtRead(), 3 * kBig);
        QVERIFY(sameSamples(session.block(), reference.block()));
        QVERIFY(session.frameData() == reference.frameData());
        QCOMPARE(session.frameSettings().windowSize, 1024);
    }

    // What a view declares is made with the block: on the worker for a large block, in line for a
    // small one, the same either way, and offered while blockChanged is announced.
    void productsAreMadeWithTheBlock()
    {
        const QSize plane(151, 120);
        QSize wanted = plane;
        Session session;
        session.openRecording(rampRecording(path));
        DeclaredProduct<QSize, QVector<int>> counts;
        counts.declare(session.blockProducts(), [&wanted]() { return std::optional<QSize>(wanted); }, &countPlane, false);
        DeclaredProduct<int, FrameSum> sum;
        sum.declare(session.blockProducts(), []() { return std::optional<int>(0); }, &sumFrames, true);
        QVector<int> taken;
        FrameSum summed;
        int takes = 0;
        connect(&session, &Session::blockChanged, this, [&]() {
            QVector<int> *made = counts.take(wanted);
            const FrameSum *madeSum = sum.peek(0);
            takes = (made ? 1 : 0) + (madeSum ? 1 : 0);
            if (made)
                taken.swap(*made);
            if (madeSum)
                summed = *madeSum;
            QVERIFY(!counts.take(wanted));  // taken once
        });

        QSignalSpy changed(&session, &Session::blockChanged);
        session.startBlockRead(700, kBig);
        QVERIFY(changed.wait(20000));
        QCOMPARE(takes, 2);
        const QVector<int> onWorker = taken;
        QVector<int> expected;
        planeDensityCounts(session.block(), plane.width(), plane.height(), expected);
        QVERIFY(onWorker == expected);
        QCOMPARE(summed.values, session.frameData().size());
        QCOMPARE(summed.sum, directSum(session.frameData()));
        // Outside the announcement nothing is offered.
        QVERIFY(!counts.take(wanted) && !sum.peek(0));

        QCOMPARE(session.readBlock(700, kBig).status, BlockReadResult::Read);
        QCOMPARE(takes, 2);
        QVERIFY(taken == onWorker);
        QCOMPARE(summed.sum, directSum(session.frameData()));
    }

    // A product ordered under settings the view no longer has, or made of frame data that was made
    // again, is not taken; the view makes its own.
    void staleProductsAreNotTaken()
    {
        QSize wanted(100, 80);
        Session session;
        session.openRecording(rampRecording(path));
        DeclaredProduct<QSize, QVector<int>> counts;
        counts.declare(session.blockProducts(), [&wanted]() { return std::optional<QSize>(wanted); }, &countPlane, false);
        DeclaredProduct<int, FrameSum> sum;
        sum.declare(session.blockProducts(), []() { return std::optional<int>(0); }, &sumFrames, true);
        bool countsTaken = true;
        bool sumTaken = true;
        connect(&session, &Session::blockChanged, this, [&]() {
            countsTaken = counts.take(wanted) != nullptr;
            sumTaken = sum.peek(0) != nullptr;
        });
        QSignalSpy changed(&session, &Session::blockChanged);
        session.startBlockRead(0, kBig);
        wanted = QSize(100, 81);           // the view was resized while the worker ran
        session.slotWindowSize(1024);      // and the sonogram took another window size
        QVERIFY(changed.wait(20000));
        QVERIFY(!countsTaken);
        QVERIFY(!sumTaken);
        QCOMPARE(session.frameSettings().windowSize, 1024);

        // Ordered and taken under the same settings, both are taken.
        session.startBlockRead(0, kBig);
        QVERIFY(changed.wait(20000));
        QVERIFY(countsTaken);
        QVERIFY(sumTaken);
    }

    void newerRequestsSupersedeOlderOnes()
    {
        Session session;
        session.openRecording(rampRecording(path));
        QSignalSpy changed(&session, &Session::blockChanged);
        session.startBlockRead(0, kBig);
        session.startBlockRead(1000, kBig);
        session.startBlockRead(2000, kBig);  // replaces the request for 1000 that waits
        QVERIFY(changed.wait(20000));
        QTest::qWait(200);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session.firstSample(), qint64(2000));
        QCOMPARE(session.block().at(0).re, 2000.0f);
        QCOMPARE(session.block().at(0).im, -2000.0f);
    }

    void synchronousReadSupersedesTheWorker()
    {
        Session session;
        session.openRecording(rampRecording(path));
        QSignalSpy changed(&session, &Session::blockChanged);
        session.startBlockRead(0, kBig);
        QCOMPARE(session.readBlock(500, 1000).status, BlockReadResult::Read);
        QCOMPARE(changed.count(), 1);
        // The worker's block never arrives over the newer one.
        QTRY_VERIFY_WITH_TIMEOUT(!session.blockReadRunning(), 20000);
        QTest::qWait(300);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session.block().size(), 1000);
        QCOMPARE(session.firstSample(), qint64(500));
    }

    void failuresAreAnnouncedAndChangeNothing()
    {
        Session session;
        session.openRecording(rampRecording(dir.filePath(QStringLiteral("missing.pcm"))));
        QSignalSpy failed(&session, &Session::blockReadFailed);
        QSignalSpy changed(&session, &Session::blockChanged);
        session.startBlockRead(0, kBig);
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed.first().at(0).value<BlockReadResult>().status, BlockReadResult::OpenFailed);
        QCOMPARE(failed.first().at(1).toLongLong(), kBig);
        QCOMPARE(changed.count(), 0);
    }

    void memoryRefusalNamesTheSizeAndTheMemory()
    {
        QVERIFY(blockMemoryRefusal(1000, -1).isEmpty());  // unknown memory: no refusal
        QVERIFY(blockMemoryRefusal(1000, 1000 * kPeakBytesPerBlockSample).isEmpty());
        QCOMPARE(blockMemoryRefusal(100000000, qint64(1000) * 1024 * 1024),
                 QStringLiteral("A block of 100000000 samples needs 3052 MB of memory; 1000 MB are available"));
        QVERIFY(availableMemoryBytes() != 0);
    }

    void blockBeyondMemoryIsRefusedBeforeAllocation()
    {
        const qint64 available = availableMemoryBytes();
        if (available < 0)
            QSKIP("the system does not say how much memory is available");
        const qint64 tooMany = available / kPeakBytesPerBlockSample + 1000000;
        Session session;
        session.openRecording(rampRecording(path));
        QSignalSpy failed(&session, &Session::blockReadFailed);
        session.startBlockRead(0, tooMany);
        QCOMPARE(failed.count(), 1);  // at once, with nothing started
        const BlockReadResult result = failed.first().at(0).value<BlockReadResult>();
        QCOMPARE(result.status, BlockReadResult::AllocationFailed);
        QVERIFY(result.reason.startsWith(QStringLiteral("A block of %1 samples needs ").arg(tooMany)));
        QVERIFY(!session.blockReadRunning());
        const BlockReadResult direct = session.readBlock(0, tooMany);
        QCOMPARE(direct.status, BlockReadResult::AllocationFailed);
        // The available memory is read again and may have moved; the needed size may not.
        const auto needed = [](const QString &reason) { return reason.section(QLatin1Char(';'), 0, 0); };
        QCOMPARE(needed(direct.reason), needed(result.reason));
    }

    void workerTakesTheFilesCurrentSize()
    {
        // Both ends of a worker's read take the file's size: a shrink before the request shows
        // at once, a shrink during the read when the block comes in.
        const QString shrinking = dir.filePath(QStringLiteral("shrinking.pcm"));
        QVERIFY(writeFile(shrinking, rampBytes(3 * kBig)));
        Session session;
        session.openRecording(rampRecording(shrinking));
        QCOMPARE(session.recording().sampleCount, 3 * kBig);
        QSignalSpy counted(&session, &Session::sampleCountChanged);
        QSignalSpy changed(&session, &Session::blockChanged);

        QVERIFY(QFile::resize(shrinking, 2 * kBig * 4));
        session.startBlockRead(0, kBig);
        QCOMPARE(counted.count(), 1);  // before the call returns
        QCOMPARE(session.recording().sampleCount, 2 * kBig);
        QVERIFY(changed.wait(20000));

        session.startBlockRead(kBig, kBig);
        QVERIFY(QFile::resize(shrinking, (kBig + 100) * 4 + 3));  // a partial sample at the end
        QVERIFY(changed.wait(20000));
        QCOMPARE(counted.count(), 2);
        QCOMPARE(session.recording().sampleCount, kBig + 100);
    }

private:
    QTemporaryDir dir;
    QString path;
};

QTEST_GUILESS_MAIN(TestSessionWorker)
#include "test_session_worker.moc"
