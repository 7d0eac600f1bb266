// The bursts in the window: Find Bursts fills the dock's table through the job runner, a row
// moves the block and outlines the burst in the sonogram, ] and [ step through the list, the
// filter narrows everything drawn from it, the bursts are saved as markers, and a cancelled
// search leaves nothing. The bursts found are grouped into kinds, labelled from the table's
// context menu, and saved with their labels as SigMF annotations.
#include "burstdetector.h"
#include "burstkinds.h"
#include "burstreading.h"
#include "burstsdock.h"
#include "burstswindowfixture.h"
#include "bursttablemodel.h"
#include "busyindicator.h"
#include "ddemodpanel.h"
#include "doverview.h"
#include "kindcolours.h"
#include "dsono.h"
#include "mainwindow.h"
#include "overview.h"
#include "messageboxlog.h"
#include "testbursts.h"
#include "testfiles.h"
#include "windowtestmain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

constexpr int rate = 1000000;
constexpr qint64 blockSize = 100000;
constexpr int sonoWindow = 512;  // the sonogram's transform size until the user picks another

// Four bursts: on-off keyed, then a frequency-keyed one and a carrier at one time on different
// frequencies, then a second carrier.
struct Truth
{
    qint64 start;
    qint64 length;
    double offsetHz;
};
const Truth truths[] = {{50000, 20000, -150000}, {150000, 20000, 100000}, {150000, 30000, -50000}, {300000, 30000, 50000}};

// With repeat, the on-off keyed burst's device sends once more at 350000 with other bits.
QByteArray recordingBytes(bool repeat = false)
{
    QVector<TestBursts::Sample> samples = TestBursts::noise(400000, 100, 1);
    TestBursts::Shape ook;
    ook.keying = TestBursts::Keying::Ook;
    ook.start = truths[0].start;
    ook.length = truths[0].length;
    ook.offsetHz = truths[0].offsetHz;
    ook.symbolRate = 2000;
    ook.snrDb = 25;
    TestBursts::Shape fsk = ook;
    fsk.keying = TestBursts::Keying::Fsk;
    fsk.start = truths[1].start;
    fsk.offsetHz = truths[1].offsetHz;
    fsk.symbolRate = 10000;
    fsk.deviationHz = 20000;
    fsk.seed = 2;
    TestBursts::Shape cw = ook;
    cw.keying = TestBursts::Keying::Cw;
    cw.start = truths[2].start;
    cw.length = truths[2].length;
    cw.offsetHz = truths[2].offsetHz;
    cw.seed = 3;
    TestBursts::Shape cw2 = cw;
    cw2.start = truths[3].start;
    cw2.length = truths[3].length;
    cw2.offsetHz = truths[3].offsetHz;
    cw2.snrDb = 30;
    cw2.seed = 4;
    for (const TestBursts::Shape &shape : {ook, fsk, cw, cw2})
        TestBursts::addBurst(samples, shape, rate, 100);
    if (repeat) {
        TestBursts::Shape again = ook;
        again.start = 350000;
        again.seed = 5;
        TestBursts::addBurst(samples, again, rate, 100);
    }
    return TestBursts::toCs16(samples, 10);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

struct Fixture : BurstsWindowFixture
{
    bool repeat = false;  // the recording holds a fifth burst (see recordingBytes)

    // The recording as a raw cs16 file (or a SigMF pair), opened with the block [0, blockSize).
    bool open(bool sigmf = false, const QByteArray &meta = QByteArray())
    {
        return openWritten(recordingBytes(repeat), rate, blockSize, sigmf, meta);
    }
    QTableView *table() const { return dock()->table(); }

    // The index (into the shown list) of the selected row, -1 for none.
    int selected() const
    {
        const QModelIndexList rows = table()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().data(BurstTableModel::IndexRole).toInt() : -1;
    }

    void press(Qt::Key key) { QTest::keyClick(window.get(), key); }

    QString cell(int row, int column) const { return table()->model()->index(row, column).data().toString(); }
    // The row of the burst at this index of the shown list, in the table's order.
    int rowOf(int index) const
    {
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            if (table()->model()->index(row, 0).data(BurstTableModel::IndexRole).toInt() == index)
                return row;
        return -1;
    }
    // Chooses the burst's row and answers the label prompt of the context menu's action with answer.
    void labelFromMenu(int index, const char *actionName, const QString &answer)
    {
        dock()->selectBurst(index);
        UserPrompts::setTextHandler([answer](QWidget *, const QString &, const QString &, QString &text) {
            text = answer;
            return true;
        });
        dock()->table()->findChild<QAction *>(QLatin1String(actionName))->trigger();
    }
};

// Where a block starts so that a burst sits one tenth into it.
qint64 tenthInto(qint64 start)
{
    return std::max<qint64>(0, start - blockSize / 10);
}

// The bounding box of the pixels that differ between two pictures of one size.
QRect differingPixels(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

class TestBurstsWindow : public QObject
{
    Q_OBJECT

private slots:
    void tableFillsAfterFindBursts();
    void selectingARowMovesTheBlockAndOutlinesTheBurst();
    void bracketsStepThroughTheList();
    void filterNarrowsEverythingDrawn();
    void saveAppendsToTheMarkerFile();
    void saveAppendsSigmfAnnotations();
    void cancelLeavesNothingAndTheWindowUsable();
    void kindColumnAfterFindBursts();
    void labellingAKindLabelsAllItsRows();
    void emptyLabelIsRefused();
    void saveAnnotationsWritesTheLabels();
    void saveAnnotationsIntoSigmfKeepsOthers();
};

// The table lists what the detector finds in the same file, by time, and the overview ticks them.
void TestBurstsWindow::tableFillsAfterFindBursts()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(!f.dock()->isVisible());
    QCOMPARE(f.action("actionFindBursts")->shortcut(), QKeySequence(Qt::Key_B));
    QVERIFY(f.findBursts());
    QVERIFY(f.dock()->isVisible());
    QVERIFY(!f.window->burstBusyIndicator()->hasJob());

    Recording recording = f.window->currentSession().recording();
    const BurstScanResult expected = findBursts(recording);
    QCOMPARE(expected.bursts.size(), 4);
    QAbstractItemModel *model = f.table()->model();
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->columnCount(), 9);
    for (int row = 0; row < 4; ++row) {
        const Burst &burst = expected.bursts[row];
        QCOMPARE(f.shown()[row].start, burst.start);
        QCOMPARE(model->index(row, BurstTableModel::Time).data(BurstTableModel::SortRole).toDouble(),
                 double(burst.start) / rate);
        QCOMPARE(model->index(row, BurstTableModel::Duration).data().toString(),
                 QStringLiteral("%1 ms").arg(double(burst.samples) / rate * 1e3, 0, 'f', 3));
        QCOMPARE(model->index(row, BurstTableModel::Class).data().toString(), modulationName(burst.modulation));
        // Each row is one of the bursts made: its start within a few frames, its centre within 2 kHz.
        const double frequency = model->index(row, BurstTableModel::Frequency).data(BurstTableModel::SortRole).toDouble();
        int matches = 0;
        for (const Truth &truth : truths)
            matches += std::abs(burst.start - truth.start) < 300 && std::abs(frequency - truth.offsetHz) < 2000;
        QVERIFY2(matches == 1, qPrintable(QStringLiteral("row %1 at %2, %3 Hz").arg(row).arg(burst.start).arg(frequency)));
    }
    QCOMPARE(f.window->overviewStrip()->burstPositions().size(), 4);
    // Drawn: a tick in the burst's kind's colour at the bottom of the strip's column of each
    // burst outside the block (where two share a column, the later).
    DOverview *strip = f.window->overviewStrip();
    QVERIFY(QTest::qWaitFor([&] { return f.window->currentOverview()->sampleCount() == 400000 && !strip->shownColumns().isEmpty(); }, 20000));
    const QImage picture = strip->grab().toImage();
    for (int row = 1; row < 4; ++row) {
        const int x = int(double(expected.bursts[row].start) * picture.width() / 400000);
        int later = row;
        for (int other = row + 1; other < 4; ++other)
            if (int(double(expected.bursts[other].start) * picture.width() / 400000) == x)
                later = other;
        const QColor colour(kindColour(f.window->currentSession().shownBurstKind(later), qRgb(255, 140, 0)));
        QCOMPARE(QColor(picture.pixel(x, picture.height() - 2)), colour);
        QVERIFY(QColor(picture.pixel(x + 3, picture.height() - 2)) != colour);
    }

    // Sorted by frequency, highest first, on a click of its header.
    f.table()->horizontalHeader()->setSortIndicator(BurstTableModel::Frequency, Qt::DescendingOrder);
    QVector<double> frequencies;
    for (int row = 0; row < 4; ++row)
        frequencies.append(model->index(row, BurstTableModel::Frequency).data(BurstTableModel::SortRole).toDouble());
    QVERIFY(frequencies[0] > 90000 && frequencies[3] < -140000);
    QVERIFY(std::is_sorted(frequencies.rbegin(), frequencies.rend()));
}

// The burst one tenth into the block, and a rectangle over its rows and band, where the
// sonogram's axes put the burst made (W = 512 columns across Fs, one row per frame).
void TestBurstsWindow::selectingARowMovesTheBlockAndOutlinesTheBurst()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    DSono *sono = f.window->form().sonogramWidget;
    QVERIFY(!sono->shownOutline().shown);

    // The earliest burst is the on-off keyed one at -150 kHz.
    f.table()->selectRow(0);
    const qint64 start = f.shown()[0].start;
    QCOMPARE(f.window->currentFirstSample(), tenthInto(start));
    QCOMPARE(f.window->form().numBlockLineEdit->text(), QString::number(tenthInto(start)));
    QVERIFY(sono->shownOutline().shown);

    // The same block without the outline differs from it only on the rectangle.
    const BurstOutline outline = sono->shownOutline();
    sono->setOutline(BurstOutline());
    const QImage without = sono->grab().toImage();
    sono->setOutline(outline);
    const QImage with = sono->grab().toImage();
    QCOMPARE(with.size(), without.size());
    const QRect box = differingPixels(with, without);
    QVERIFY(!box.isEmpty());
    const double topRow = double(truths[0].start - tenthInto(start)) / sonoWindow;
    const double bottomRow = double(truths[0].start + truths[0].length - tenthInto(start)) / sonoWindow;
    const double centreColumn = (truths[0].offsetHz + rate / 2.0) * sonoWindow / rate;
    const auto near = [](double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; };
    QVERIFY2(near(box.top(), topRow, 2) && near(box.bottom(), bottomRow, 2),
             qPrintable(QStringLiteral("rows %1..%2, expected %3..%4").arg(box.top()).arg(box.bottom()).arg(topRow).arg(bottomRow)));
    QVERIFY2(near((box.left() + box.right()) / 2.0, centreColumn, 3) && box.width() >= 2 && box.width() < 20,
             qPrintable(QStringLiteral("columns %1..%2, centre expected %3").arg(box.left()).arg(box.right()).arg(centreColumn)));
    // An outline, not a filled box: the middle of the rectangle is the sonogram's own.
    QCOMPARE(with.pixel(box.center()), without.pixel(box.center()));

    // The chosen burst is demodulated with its own measurements: the panel reads its class and
    // rate, and rows of bits.
    QTRY_COMPARE(f.window->demodPanel()->classText(), QStringLiteral("ook"));
    const double shownRate = f.window->demodPanel()->rateText().section(QLatin1Char(' '), 0, 0).toDouble();
    QVERIFY2(std::abs(shownRate - 2000) < 40, qPrintable(f.window->demodPanel()->rateText()));
    QVERIFY(!f.window->demodPanel()->rowsShown().isEmpty());

    // Another row: the block follows it, and so does the demodulation.
    f.table()->selectRow(3);
    QCOMPARE(f.window->currentFirstSample(), tenthInto(f.shown()[3].start));
    for (int row = 1; row <= 2; ++row) {
        if (f.shown()[row].modulation != Modulation::Fsk)
            continue;
        f.table()->selectRow(row);
        QTRY_COMPARE(f.window->demodPanel()->classText(), QStringLiteral("fsk"));
    }
}

// ] from the recording's start visits every burst in time order, both of the pair at one time,
// and stops at the last; [ walks back and stops at the first.
void TestBurstsWindow::bracketsStepThroughTheList()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    QCOMPARE(f.action("actionNextBurst")->shortcut(), QKeySequence(Qt::Key_BracketRight));
    QCOMPARE(f.action("actionPreviousBurst")->shortcut(), QKeySequence(Qt::Key_BracketLeft));
    for (int i = 0; i < 4; ++i) {
        f.press(Qt::Key_BracketRight);
        QCOMPARE(f.selected(), i);
        QCOMPARE(f.window->currentFirstSample(), tenthInto(f.shown()[i].start));
    }
    f.press(Qt::Key_BracketRight);
    QCOMPARE(f.selected(), 3);
    QCOMPARE(f.window->currentFirstSample(), tenthInto(f.shown()[3].start));
    for (int i = 2; i >= 0; --i) {
        f.press(Qt::Key_BracketLeft);
        QCOMPARE(f.selected(), i);
        QCOMPARE(f.window->currentFirstSample(), tenthInto(f.shown()[i].start));
    }
    f.press(Qt::Key_BracketLeft);
    QCOMPARE(f.selected(), 0);
    QCOMPARE(f.window->currentFirstSample(), tenthInto(f.shown()[0].start));

    // From a block moved away by hand, ] goes to the first burst after it.
    f.window->form().numBlockLineEdit->setText(QStringLiteral("200000"));
    f.window->readBlock(200000, blockSize);
    f.press(Qt::Key_BracketRight);
    QCOMPARE(f.window->currentFirstSample(), tenthInto(f.shown()[3].start));
}

// Each field narrows the table, the overview's ticks, the stepping and the outline alike.
void TestBurstsWindow::filterNarrowsEverythingDrawn()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    auto *low = f.dock()->findChild<QLineEdit *>(QStringLiteral("burstLowField"));
    auto *high = f.dock()->findChild<QLineEdit *>(QStringLiteral("burstHighField"));
    auto *snr = f.dock()->findChild<QLineEdit *>(QStringLiteral("burstSnrField"));
    auto *duration = f.dock()->findChild<QLineEdit *>(QStringLiteral("burstDurationField"));
    auto *modulation = f.dock()->findChild<QComboBox *>(QStringLiteral("burstClassField"));
    QVERIFY(low && high && snr && duration && modulation);

    const auto shownOffsets = [&f] {
        QVector<double> offsets;
        for (const Burst &burst : f.shown())
            offsets.append(std::round(burst.offsetHz / 10000) * 10000);
        return offsets;
    };
    const auto countsAgree = [&f] {
        return f.table()->model()->rowCount() == f.shown().size()
               && f.window->overviewStrip()->burstPositions().size() == f.shown().size();
    };

    QTest::keyClicks(low, QStringLiteral("0"));
    QCOMPARE(shownOffsets(), (QVector<double>{100000, 50000}));
    QVERIFY(countsAgree());
    QTest::keyClicks(high, QStringLiteral("75"));
    QCOMPARE(shownOffsets(), (QVector<double>{50000}));
    QVERIFY(countsAgree());
    low->clear();
    high->clear();
    QCOMPARE(f.shown().size(), 4);

    // The two carriers are the bursts at least 25 ms long.
    QTest::keyClicks(duration, QStringLiteral("25"));
    QCOMPARE(shownOffsets(), (QVector<double>{-50000, 50000}));
    QVERIFY(countsAgree());
    duration->clear();

    modulation->setCurrentIndex(modulation->findText(QStringLiteral("cw")));
    QCOMPARE(shownOffsets(), (QVector<double>{-50000, 50000}));
    QVERIFY(countsAgree());
    // Stepping goes through what is shown only.
    f.press(Qt::Key_BracketRight);
    f.press(Qt::Key_BracketRight);
    QCOMPARE(f.window->currentFirstSample(), tenthInto(f.shown()[1].start));
    QCOMPARE(f.selected(), 1);
    QVERIFY(f.window->form().sonogramWidget->shownOutline().shown);
    modulation->setCurrentIndex(0);

    // A SNR above every burst's empties it all, and the outline goes with the list.
    QTest::keyClicks(snr, QStringLiteral("99"));
    QCOMPARE(f.shown().size(), 0);
    QVERIFY(countsAgree());
    QVERIFY(!f.window->form().sonogramWidget->shownOutline().shown);
    snr->clear();
    QCOMPARE(f.shown().size(), 4);
}

// The shown bursts become lines "START #ffff00 Burst" after the marker file's own, which keep
// every byte.
void TestBurstsWindow::saveAppendsToTheMarkerFile()
{
    MessageBoxLog boxes;
    Fixture f;
    QVERIFY(f.open());
    const QString pos = f.dir.filePath(QStringLiteral("bursts.pos"));
    const QByteArray before("5 red Old\r\n12 blue");
    QVERIFY(writeFile(pos, before));
    QVERIFY(f.findBursts());
    auto *modulation = f.dock()->findChild<QComboBox *>(QStringLiteral("burstClassField"));
    modulation->setCurrentIndex(modulation->findText(QStringLiteral("cw")));
    QCOMPARE(f.shown().size(), 2);
    f.action("actionSaveBursts")->trigger();
    QVERIFY(boxes.shown->isEmpty());
    QByteArray expected = before + "\r\n";
    for (const Burst &burst : f.shown())
        expected += QByteArray::number(burst.start) + " #ffff00 Burst\r\n";
    QCOMPARE(readFile(pos), expected);

    // With the markers on, the saved ones are read back as a group of their own.
    f.window->form().actionPos->trigger();
    QCOMPARE(f.window->currentFileMarkers().size(), 4);
    QVERIFY(f.window->currentSession().markerLabels().values().contains(QStringLiteral("Burst")));

    // A marker file that is a folder is refused, and said.
    QVERIFY(QFile::remove(pos));
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("bursts.pos")));
    f.action("actionSaveBursts")->trigger();
    QCOMPARE(boxes.shown->size(), 1);
    QVERIFY(boxes.shown->first().text.contains(QStringLiteral("bursts.pos")));
}

// A SigMF recording keeps its bursts as annotations of its metadata, beside what it held.
void TestBurstsWindow::saveAppendsSigmfAnnotations()
{
    MessageBoxLog boxes;
    Fixture f;
    const QByteArray meta("{\"global\":{\"core:datatype\":\"ci16_le\",\"core:sample_rate\":1000000,"
                          "\"core:version\":\"1.0.0\",\"x:kept\":[1,2]},\"captures\":[{\"core:sample_start\":0,"
                          "\"core:frequency\":433920000}],\"annotations\":[{\"core:sample_start\":200000,"
                          "\"core:label\":\"Mine\",\"x:note\":\"kept\"}]}");
    QVERIFY(f.open(true, meta));
    const QString metaPath = f.dir.filePath(QStringLiteral("bursts.sigmf-meta"));
    QVERIFY(f.findBursts());
    QCOMPARE(f.shown().size(), 4);
    // The centre is known: the table shows absolute frequencies.
    QVERIFY(std::abs(f.table()->model()->index(0, BurstTableModel::Frequency).data(BurstTableModel::SortRole).toDouble()
                     - (433920000 + truths[0].offsetHz)) < 2000);
    f.action("actionSaveBursts")->trigger();
    QVERIFY(boxes.shown->isEmpty());

    const QJsonObject root = QJsonDocument::fromJson(readFile(metaPath)).object();
    QCOMPARE(root.value(QStringLiteral("global")).toObject().value(QStringLiteral("x:kept")).toArray(), (QJsonArray{1, 2}));
    const QJsonArray annotations = root.value(QStringLiteral("annotations")).toArray();
    QCOMPARE(annotations.size(), 5);
    QVector<qint64> starts;
    int mine = 0;
    for (const QJsonValue &value : annotations) {
        const QJsonObject annotation = value.toObject();
        starts.append(qint64(annotation.value(QStringLiteral("core:sample_start")).toDouble()));
        if (annotation.value(QStringLiteral("core:label")).toString() == QStringLiteral("Mine")) {
            QCOMPARE(annotation.value(QStringLiteral("x:note")).toString(), QStringLiteral("kept"));
            ++mine;
            continue;
        }
        QCOMPARE(annotation.value(QStringLiteral("core:label")).toString(), QStringLiteral("Burst"));
        const double lower = annotation.value(QStringLiteral("core:freq_lower_edge")).toDouble();
        const double upper = annotation.value(QStringLiteral("core:freq_upper_edge")).toDouble();
        QVERIFY(lower < upper && lower > 433920000 - 200000 && upper < 433920000 + 200000);
    }
    QCOMPARE(mine, 1);
    // In order of their starts, as SigMF has them.
    QVERIFY(std::is_sorted(starts.begin(), starts.end()));

    // Metadata that is no JSON object any more is left exactly as it is, and the user told.
    const QByteArray broken("{\"global\": [");
    QVERIFY(writeFile(metaPath, broken));
    f.action("actionSaveBursts")->trigger();
    QCOMPARE(boxes.shown->size(), 1);
    QCOMPARE(readFile(metaPath), broken);
}

// A search cancelled from the status bar leaves the table empty; the window goes on, and the
// next search fills it.
void TestBurstsWindow::cancelLeavesNothingAndTheWindowUsable()
{
    Fixture f;
    QVERIFY(f.open());
    QSignalSpy finished(&f.window->currentSession(), &Session::burstSearchFinished);
    f.action("actionFindBursts")->trigger();
    QVERIFY(f.window->currentSession().burstSearchRunning());
    QVERIFY(f.window->burstBusyIndicator()->hasJob());
    auto *cancel = f.window->burstBusyIndicator()->findChild<QToolButton *>();
    QVERIFY(cancel);
    cancel->click();
    QVERIFY(QTest::qWaitFor([&] { return finished.size() == 1; }, 20000));
    QCOMPARE(finished.first().first().toInt(), int(BurstScanResult::Cancelled));
    QVERIFY(!f.window->currentSession().burstSearchRunning());
    QCOMPARE(f.table()->model()->rowCount(), 0);
    QVERIFY(f.window->overviewStrip()->burstPositions().isEmpty());
    QVERIFY(!f.window->burstBusyIndicator()->hasJob());
    f.press(Qt::Key_BracketRight);
    QCOMPARE(f.window->currentFirstSample(), qint64(0));

    // Still usable: blocks step, and the search runs again to the end.
    f.window->readBlock(blockSize, blockSize);
    QCOMPARE(f.window->currentFirstSample(), blockSize);
    QVERIFY(f.findBursts());
    QCOMPARE(f.table()->model()->rowCount(), 4);

    // Opening a recording forgets the bursts and drops a search still running, status bar included.
    f.action("actionFindBursts")->trigger();
    QVERIFY(f.window->burstBusyIndicator()->hasJob());
    f.window->openSignalFile(f.recording, rate);
    QVERIFY(!f.window->currentSession().burstSearchRunning());
    QVERIFY(!f.window->burstBusyIndicator()->hasJob());
    QCOMPARE(f.table()->model()->rowCount(), 0);
    QVERIFY(f.window->overviewStrip()->burstPositions().isEmpty());
    QVERIFY(!f.window->form().sonogramWidget->shownOutline().shown);
}
// The kinds shown are those the grouping gives for the bursts of the file, read on their own.
void TestBurstsWindow::kindColumnAfterFindBursts()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    const Recording recording = f.window->currentSession().recording();
    const QVector<Burst> bursts = findBursts(recording).bursts;
    QCOMPARE(f.shown().size(), bursts.size());
    QVector<Demodulation> bits;
    QVERIFY(demodulateBursts(recording, bursts, bits, nullptr));
    QVector<KindFeatures> features;
    for (int i = 0; i < bursts.size(); ++i)
        features.append(kindFeaturesOf(bursts[i], bits[i], rate));
    const QVector<int> kinds = groupKinds(features);

    QAbstractItemModel *model = f.table()->model();
    QCOMPARE(model->headerData(BurstTableModel::Kind, Qt::Horizontal).toString(), QStringLiteral("Kind"));
    QCOMPARE(model->headerData(BurstTableModel::Label, Qt::Horizontal).toString(), QStringLiteral("Label"));
    for (int i = 0; i < bursts.size(); ++i) {
        QVERIFY(kinds[i] >= 1);
        QCOMPARE(f.cell(f.rowOf(i), BurstTableModel::Kind), QString::number(kinds[i]));
        QVERIFY(f.cell(f.rowOf(i), BurstTableModel::Label).isEmpty());
    }
    // Sorted by kind, kind 1 (the largest) first.
    f.table()->sortByColumn(BurstTableModel::Kind, Qt::AscendingOrder);
    QCOMPARE(f.cell(0, BurstTableModel::Kind), QStringLiteral("1"));
    for (int row = 1; row < model->rowCount(); ++row)
        QVERIFY(f.cell(row - 1, BurstTableModel::Kind).toInt() <= f.cell(row, BurstTableModel::Kind).toInt());
}

// A kind's label reaches every burst of it and no other; a burst is then relabelled or cleared alone.
void TestBurstsWindow::labellingAKindLabelsAllItsRows()
{
    MessageBoxLog boxes;
    Fixture f;
    f.repeat = true;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    const int count = f.shown().size();
    QCOMPARE(count, 5);
    const auto kindOf = [&f](int i) { return f.cell(f.rowOf(i), BurstTableModel::Kind); };
    const auto labelOf = [&f](int i) { return f.cell(f.rowOf(i), BurstTableModel::Label); };
    // The two on-off keyed bursts of one device, first and last, are one kind, the largest.
    QCOMPARE(kindOf(0), QStringLiteral("1"));
    QCOMPARE(kindOf(4), QStringLiteral("1"));

    f.labelFromMenu(4, "actionLabelKind", QStringLiteral("  Door bell "));
    for (int i = 0; i < count; ++i)
        QCOMPARE(labelOf(i), kindOf(i) == QStringLiteral("1") ? QStringLiteral("Door bell") : QString());

    f.labelFromMenu(0, "actionLabelBurst", QStringLiteral("Remote"));
    f.labelFromMenu(2, "actionLabelBurst", QStringLiteral("Carrier"));
    const QStringList expected{QStringLiteral("Remote"), QString(), QStringLiteral("Carrier"), QString(),
                               QStringLiteral("Door bell")};
    for (int i = 0; i < count; ++i)
        QCOMPARE(labelOf(i), expected[i]);

    f.labelFromMenu(4, "actionRemoveLabel", QString());
    QVERIFY(labelOf(4).isEmpty());
    QCOMPARE(labelOf(0), QStringLiteral("Remote"));
    QVERIFY(boxes.shown->isEmpty());
}

void TestBurstsWindow::emptyLabelIsRefused()
{
    MessageBoxLog boxes;
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    f.labelFromMenu(1, "actionLabelKind", QStringLiteral("Kept"));
    for (const char *action : {"actionLabelKind", "actionLabelBurst"}) {
        for (const QString &answer : {QString(), QStringLiteral("   \t ")}) {
            boxes.shown->clear();
            f.labelFromMenu(1, action, answer);
            QCOMPARE(boxes.shown->size(), 1);
            QCOMPARE(boxes.shown->first().icon, QMessageBox::Warning);
            QCOMPARE(f.cell(f.rowOf(1), BurstTableModel::Label), QStringLiteral("Kept"));
        }
    }
}

namespace {

// The label of each annotation, by its start.
QMap<qint64, QString> labelsByStart(const QJsonArray &annotations)
{
    QMap<qint64, QString> labels;
    for (const QJsonValue &value : annotations) {
        const QJsonObject a = value.toObject();
        labels.insert(qint64(a.value(QStringLiteral("core:sample_start")).toDouble()),
                      a.value(QStringLiteral("core:label")).toString());
    }
    return labels;
}

}  // namespace

// A raw recording gets a new metadata file beside it naming it; the labels are read back from it.
void TestBurstsWindow::saveAnnotationsWritesTheLabels()
{
    MessageBoxLog boxes;
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    const QByteArray recordingBefore = readFile(f.recording);
    f.labelFromMenu(0, "actionLabelBurst", QStringLiteral("Remote"));
    f.labelFromMenu(3, "actionLabelBurst", QStringLiteral("Bell ✓"));
    f.action("actionSaveAnnotations")->trigger();
    QVERIFY(boxes.shown->isEmpty());
    const QString metaPath = f.dir.filePath(QStringLiteral("bursts.sigmf-meta"));
    QVERIFY(f.window->statusBar()->currentMessage().contains(QDir::toNativeSeparators(metaPath)));
    QCOMPARE(readFile(f.recording), recordingBefore);

    const QJsonObject root = QJsonDocument::fromJson(readFile(metaPath)).object();
    QCOMPARE(root.value(QStringLiteral("global")).toObject().value(QStringLiteral("core:dataset")).toString(),
             QStringLiteral("bursts.cs16"));
    const QMap<qint64, QString> labels = labelsByStart(root.value(QStringLiteral("annotations")).toArray());
    QCOMPARE(labels.size(), 4);
    QCOMPARE(labels.value(f.shown()[0].start), QStringLiteral("Remote"));
    QCOMPARE(labels.value(f.shown()[3].start), QStringLiteral("Bell ✓"));
    // Unlabelled bursts are named by their class.
    QCOMPARE(labels.value(f.shown()[1].start), modulationName(f.shown()[1].modulation));

    // Metadata beside it that describes another recording stays as it is, and the user is told why.
    const QByteArray foreign("{\"global\":{\"core:datatype\":\"ci16_le\",\"core:dataset\":\"other.cs16\"},"
                             "\"captures\":[],\"annotations\":[]}");
    QVERIFY(writeFile(metaPath, foreign));
    f.action("actionSaveAnnotations")->trigger();
    QCOMPARE(boxes.shown->size(), 1);
    QCOMPARE(boxes.shown->first().icon, QMessageBox::Warning);
    QVERIFY(boxes.shown->first().text.contains(metaPath));
    QCOMPARE(readFile(metaPath), foreign);
}

// Into a SigMF recording's own metadata: another program's annotation stays, a second save
// replaces only ours.
void TestBurstsWindow::saveAnnotationsIntoSigmfKeepsOthers()
{
    MessageBoxLog boxes;
    Fixture f;
    const QByteArray meta("{\"global\":{\"core:datatype\":\"ci16_le\",\"core:sample_rate\":1000000,"
                          "\"core:version\":\"1.0.0\"},\"captures\":[{\"core:sample_start\":0}],"
                          "\"annotations\":[{\"core:sample_start\":200000,\"core:label\":\"Mine\"}]}");
    QVERIFY(f.open(true, meta));
    QVERIFY(f.findBursts());
    f.labelFromMenu(1, "actionLabelKind", QStringLiteral("First"));
    f.action("actionSaveAnnotations")->trigger();
    f.labelFromMenu(1, "actionLabelKind", QStringLiteral("Second"));
    f.action("actionSaveAnnotations")->trigger();
    QVERIFY(boxes.shown->isEmpty());
    const QJsonArray annotations = QJsonDocument::fromJson(readFile(f.dir.filePath(QStringLiteral("bursts.sigmf-meta"))))
                                       .object()
                                       .value(QStringLiteral("annotations"))
                                       .toArray();
    QCOMPARE(annotations.size(), 5);
    const QMap<qint64, QString> labels = labelsByStart(annotations);
    QCOMPARE(labels.value(200000), QStringLiteral("Mine"));
    QCOMPARE(labels.value(f.shown()[1].start), QStringLiteral("Second"));
    QVERIFY(!labels.values().contains(QStringLiteral("First")));
}


TARVIX_WINDOW_TEST_MAIN(TestBurstsWindow)
#include "test_bursts_window.moc"
