// The kinds in the window: the strip's ticks and the sonogram's outline in each kind's colour,
// the legend in the Bursts dock, Export Bursts writing pairs that open again, Save Annotations
// opening the pair it made, and annotations other tools wrote shown and stepped as markers.
#include "burstsdock.h"
#include "burstswindowfixture.h"
#include "bursttablemodel.h"
#include "doverview.h"
#include "dsono.h"
#include "kindcolours.h"
#include "kindlegendbar.h"
#include "mainwindow.h"
#include "messageboxlog.h"
#include "recordingdescription.h"
#include "testbursts.h"
#include "testfiles.h"
#include "userprompts.h"
#include "windowtestmain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int rate = 1000000;
constexpr qint64 recordingLength = 400000;
constexpr qint64 blockSize = 100000;
constexpr QRgb orange = DOverview::burstTickColour;

// Five bursts: an on-off keyed device sending twice (first and last, one kind, the largest), a
// frequency-keyed burst and a carrier at one time on different frequencies, and a second carrier.
QByteArray recordingBytes()
{
    QVector<TestBursts::Sample> samples = TestBursts::noise(recordingLength, 100, 1);
    TestBursts::Shape ook;
    ook.keying = TestBursts::Keying::Ook;
    ook.start = 50000;
    ook.length = 20000;
    ook.offsetHz = -150000;
    ook.symbolRate = 2000;
    ook.snrDb = 25;
    TestBursts::Shape fsk = ook;
    fsk.keying = TestBursts::Keying::Fsk;
    fsk.start = 150000;
    fsk.offsetHz = 100000;
    fsk.symbolRate = 10000;
    fsk.deviationHz = 20000;
    fsk.seed = 2;
    TestBursts::Shape cw = ook;
    cw.keying = TestBursts::Keying::Cw;
    cw.start = 150000;
    cw.length = 30000;
    cw.offsetHz = -50000;
    cw.seed = 3;
    TestBursts::Shape cw2 = cw;
    cw2.start = 300000;
    cw2.offsetHz = 50000;
    cw2.snrDb = 30;
    cw2.seed = 4;
    TestBursts::Shape again = ook;
    again.start = 350000;
    again.seed = 5;
    for (const TestBursts::Shape &shape : {ook, fsk, cw, cw2, again})
        TestBursts::addBurst(samples, shape, rate, 100);
    return TestBursts::toCs16(samples, 10);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QJsonObject jsonFile(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

int pixelsOf(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u);
    return count;
}

struct Fixture : BurstsWindowFixture
{
    // The recording as a raw cs16 file, or as a SigMF pair with this metadata.
    bool open(const QByteArray &meta = QByteArray())
    {
        return openWritten(recordingBytes(), rate, blockSize, !meta.isNull(), meta);
    }

    int rowOf(int index) const
    {
        QAbstractItemModel *model = dock()->table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(BurstTableModel::IndexRole).toInt() == index)
                return row;
        return -1;
    }
    QString labelCell(int index) const
    {
        return dock()->table()->model()->index(rowOf(index), BurstTableModel::Label).data().toString();
    }
    void label(int index, const char *actionName, const QString &answer)
    {
        dock()->selectBurst(index);
        UserPrompts::setTextHandler([answer](QWidget *, const QString &, const QString &, QString &text) {
            text = answer;
            return true;
        });
        dock()->table()->findChild<QAction *>(QLatin1String(actionName))->trigger();
    }
    // Shows the burst's row as a click on it does: the block moves there and it is outlined.
    void choose(int index)
    {
        QTableView *table = dock()->table();
        table->selectionModel()->setCurrentIndex(table->model()->index(rowOf(index), 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

}  // namespace

class TestKindsWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { UserPrompts::resetHandlers(); }
    void stripTicksInKindColours();
    void legendShowsKindsAndLabels();
    void outlineInKindColourWithLabel();
    void exportBurstsOfOneKind();
    void exportFailureNamesTheFile();
    void saveAnnotationsOpensThePair();
    void foreignAnnotationsShowAndStep();
    void burstsDockPlaceIsRestored();
};

// Each burst's tick at its column, in its kind's colour; ticks given no colour stay orange.
void TestKindsWindow::stripTicksInKindColours()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    QCOMPARE(f.shown().size(), 5);
    DOverview *strip = f.window->overviewStrip();
    strip->setBlockSpan(0, 0);  // the block's highlight would tint the ticks under it
    const QImage picture = strip->grab().toImage();
    const int width = strip->width();
    QMap<int, QRgb> expected;  // by column: where bursts share one, the later is drawn
    for (int i = 0; i < f.shown().size(); ++i) {
        const int kind = f.session().shownBurstKind(i);
        QVERIFY(kind >= 1);
        expected.insert(int(double(f.shown()[i].start) * width / double(recordingLength)), kindColour(kind, orange));
    }
    QVERIFY(expected.size() >= 4);
    QVERIFY(QSet<QRgb>(expected.begin(), expected.end()).size() >= 3);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(picture.pixel(it.key(), picture.height() - 1) | 0xFF000000u, it.value());

    // Without kinds, as before them: every tick orange.
    strip->setBurstPositions({f.shown()[0].start, f.shown()[3].start});
    const QImage plain = strip->grab().toImage();
    for (int i : {0, 3})
        QCOMPARE(plain.pixel(int(double(f.shown()[i].start) * width / double(recordingLength)), plain.height() - 1)
                     | 0xFF000000u,
                 orange);
}

void TestKindsWindow::legendShowsKindsAndLabels()
{
    Fixture f;
    QVERIFY(f.open());
    auto *area = f.dock()->findChild<QScrollArea *>(QStringLiteral("burstKindLegendArea"));
    QVERIFY(area);
    QVERIFY(area->isHidden());
    QVERIFY(f.findBursts());
    QVERIFY(!area->isHidden());
    KindLegendBar *legend = f.dock()->legendBar();
    QCOMPARE(legend->entries().first().kind, 1);
    QCOMPARE(legend->entries().first().count, 2);
    int counted = 0;
    for (const KindLegendEntry &entry : legend->entries())
        counted += entry.count;
    QCOMPARE(counted, 5);

    f.label(4, "actionLabelKind", QStringLiteral("Door bell"));
    QCOMPARE(legend->entries().first().label, QStringLiteral("Door bell"));
    QCOMPARE(KindLegendBar::entryText(legend->entries().first()), QStringLiteral("1 Door bell (2)"));
    const QImage picture = legend->grab().toImage();
    for (int i = 0; i < legend->entries().size(); ++i) {
        const QPoint centre = legend->swatchRect(i).center();
        QCOMPARE(picture.pixel(centre) | 0xFF000000u, kindColour(legend->entries()[i].kind, orange));
    }
    // The Kind column shows the same colour.
    QCOMPARE(f.dock()->table()->model()->index(f.rowOf(4), BurstTableModel::Kind).data(Qt::DecorationRole).value<QColor>().rgb(),
             kindColour(1, orange));
}

// The outline of the chosen burst in its kind's colour, with its label written by it.
void TestKindsWindow::outlineInKindColourWithLabel()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    DSono *sono = f.window->form().sonogramWidget;
    f.label(0, "actionLabelKind", QStringLiteral("Door bell"));
    f.choose(4);
    QVERIFY(QTest::qWaitFor([&] { return sono->shownOutline().shown && f.window->currentFirstSample() > 300000; }, 10000));
    QCOMPARE(sono->shownOutline().kind, 1);
    QCOMPARE(sono->shownOutline().label, QStringLiteral("Door bell"));
    const QRgb colour = kindColour(1, orange);
    const QImage labelled = sono->grab().toImage();
    QVERIFY(pixelsOf(labelled, colour) > 40);

    f.label(4, "actionRemoveLabel", QString());
    QVERIFY(sono->shownOutline().label.isEmpty());
    const QImage bare = sono->grab().toImage();
    QVERIFY(pixelsOf(bare, colour) > 20);
    QVERIFY(pixelsOf(bare, colour) < pixelsOf(labelled, colour));  // the label's letters are gone

    // A burst of another kind: its own colour, none of kind 1's.
    const int other = f.session().shownBurstKind(3);
    QVERIFY(other != 1);
    f.choose(3);
    QVERIFY(QTest::qWaitFor([&] { return sono->shownOutline().kind == other; }, 10000));
    const QImage second = sono->grab().toImage();
    QVERIFY(pixelsOf(second, kindColour(other, orange)) > 20);
}

namespace {

// Answers the export dialog: the kind, the format (0 cf32, 1 ci16), the margin in ms, the folder.
void answerExport(int kind, int format, double marginMs, const QString &folder)
{
    UserPrompts::setExecHandler([=](QDialog *dialog) {
        auto *kindBox = dialog->findChild<QComboBox *>(QStringLiteral("exportKindBox"));
        kindBox->setCurrentIndex(kindBox->findData(kind));
        dialog->findChild<QComboBox *>(QStringLiteral("exportFormatBox"))->setCurrentIndex(format);
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("exportMarginBox"))->setValue(marginMs);
        dialog->findChild<QLineEdit *>(QStringLiteral("exportFolderField"))->setText(folder);
        return int(QDialog::Accepted);
    });
}

}  // namespace

// The two bursts of kind 1 as ci16 pairs with a 2 ms margin; each opens again as a recording
// holding the burst and its margins, with the burst's one annotation and label.
void TestKindsWindow::exportBurstsOfOneKind()
{
    MessageBoxLog boxes;
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    f.label(0, "actionLabelKind", QStringLiteral("Door bell"));
    QVERIFY(f.dock()->table()->actions().contains(f.action("actionExportBursts")));
    const QString folder = f.dir.filePath(QStringLiteral("out"));
    answerExport(1, 1, 2.0, folder);
    f.action("actionExportBursts")->trigger();
    QVERIFY(f.waitForBurstJob());
    QVERIFY(boxes.shown->isEmpty());
    QCOMPARE(f.window->statusBar()->currentMessage(),
             QStringLiteral("2 bursts exported to %1").arg(QDir::toNativeSeparators(folder)));

    const QStringList metas = QDir(folder).entryList({QStringLiteral("*.sigmf-meta")}, QDir::Files, QDir::Name);
    QCOMPARE(metas.size(), 2);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
    const qint64 margin = 2000;
    for (int k = 0; k < 2; ++k) {
        const Burst burst = f.shown()[k == 0 ? 0 : 4];
        const QString metaPath = QDir(folder).filePath(metas[k]);
        QVERIFY2(metas[k].contains(QStringLiteral("Door_bell")), qPrintable(metas[k]));
        const RecordingDescription described = describeRecordingFile(metaPath);
        QCOMPARE(described.status, RecordingDescription::Complete);
        QCOMPARE(described.recording.sampleRate, qint64(rate));
        const qint64 first = std::max<qint64>(0, burst.start - margin);
        const qint64 end = std::min(recordingLength, burst.start + burst.samples + margin);
        QCOMPARE(QFileInfo(described.recording.path).size(), (end - first) * 4);  // ci16: 4 bytes a sample
        const QJsonObject root = jsonFile(metaPath);
        QCOMPARE(root.value(QStringLiteral("global")).toObject().value(QStringLiteral("core:datatype")).toString(),
                 QStringLiteral("ci16_le"));
        const QJsonArray annotations = root.value(QStringLiteral("annotations")).toArray();
        QCOMPARE(annotations.size(), 1);
        const QJsonObject a = annotations[0].toObject();
        QCOMPARE(qint64(a.value(QStringLiteral("core:sample_start")).toDouble()), burst.start - first);
        QCOMPARE(qint64(a.value(QStringLiteral("core:sample_count")).toDouble()), burst.samples);
        QCOMPARE(a.value(QStringLiteral("core:label")).toString(), QStringLiteral("Door bell"));
    }
}

// A folder that cannot be made: nothing written, the reason names it.
void TestKindsWindow::exportFailureNamesTheFile()
{
    MessageBoxLog boxes;
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    const QString blocker = f.dir.filePath(QStringLiteral("plain-file"));
    QVERIFY(writeFile(blocker, "x"));
    answerExport(0, 0, 5.0, blocker);
    f.action("actionExportBursts")->trigger();
    QVERIFY(f.waitForBurstJob());
    QCOMPARE(boxes.shown->size(), 1);
    QCOMPARE(boxes.shown->first().icon, QMessageBox::Warning);
    QVERIFY2(boxes.shown->first().text.contains(blocker), qPrintable(boxes.shown->first().text));
    QCOMPARE(readFile(blocker), QByteArray("x"));

    // Cancelled in the dialog: nothing happens.
    boxes.shown->clear();
    UserPrompts::setExecHandler([](QDialog *) { return int(QDialog::Rejected); });
    f.action("actionExportBursts")->trigger();
    QVERIFY(f.waitForBurstJob());
    QVERIFY(boxes.shown->isEmpty());
}

// After the first save beside a raw recording the window has the pair open: the bursts and
// labels stay, and a second save goes into that metadata, replacing only its own annotations.
void TestKindsWindow::saveAnnotationsOpensThePair()
{
    MessageBoxLog boxes;
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.findBursts());
    const QByteArray recordingBefore = readFile(f.recording);
    f.label(1, "actionLabelBurst", QStringLiteral("Remote"));
    f.action("actionSaveAnnotations")->trigger();
    QVERIFY(boxes.shown->isEmpty());
    const QString metaPath = f.dir.filePath(QStringLiteral("bursts.sigmf-meta"));
    const Recording &opened = f.session().recording();
    QCOMPARE(QFileInfo(opened.metadataPath).absoluteFilePath(), QFileInfo(metaPath).absoluteFilePath());
    QCOMPARE(QFileInfo(opened.path).absoluteFilePath(), QFileInfo(f.recording).absoluteFilePath());
    QCOMPARE(opened.sampleRate, qint64(rate));
    QCOMPARE(f.window->currentBlock().size(), blockSize);
    QCOMPARE(f.shown().size(), 5);
    QCOMPARE(f.labelCell(1), QStringLiteral("Remote"));
    QCOMPARE(f.session().shownBurstKind(4), 1);
    QVERIFY(f.window->statusBar()->currentMessage().contains(QDir::toNativeSeparators(metaPath)));

    f.label(1, "actionLabelBurst", QStringLiteral("Remote 2"));
    f.action("actionSaveAnnotations")->trigger();
    QVERIFY(boxes.shown->isEmpty());
    const QJsonArray annotations = jsonFile(metaPath).value(QStringLiteral("annotations")).toArray();
    QCOMPARE(annotations.size(), 5);
    QStringList labels;
    for (const QJsonValue &a : annotations)
        labels.append(a.toObject().value(QStringLiteral("core:label")).toString());
    QVERIFY(labels.contains(QStringLiteral("Remote 2")));
    QVERIFY(!labels.contains(QStringLiteral("Remote")));
    QCOMPARE(readFile(f.recording), recordingBefore);
    QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("bursts.sigmf-data"))));
}

// Another program's annotations: odd labels, one inside another, one running past the end and
// one past the data. Those inside show as markers with their labels and are stepped through;
// saving the bursts keeps all of them, the one past the data too, labels as they were.
void TestKindsWindow::foreignAnnotationsShowAndStep()
{
    MessageBoxLog boxes;
    const QString odd = QStringLiteral("Wärme \"x\" \\ <b>bold</b>\t&amp; ✓");
    QJsonArray foreign;
    const auto add = [&foreign](qint64 start, qint64 count, const QString &label) {
        QJsonObject a{{QStringLiteral("core:sample_start"), start}, {QStringLiteral("core:sample_count"), count}};
        if (!label.isNull())
            a.insert(QStringLiteral("core:label"), label);
        foreign.append(a);
    };
    add(20000, 50000, odd);
    add(30000, 1000, QStringLiteral("inside"));
    add(250000, 100, QStringLiteral("  "));
    add(399000, 5000, QStringLiteral("past the end"));
    add(900000, 10, QStringLiteral("past the data"));
    const QJsonObject root{{QStringLiteral("global"),
                            QJsonObject{{QStringLiteral("core:datatype"), QStringLiteral("ci16_le")},
                                        {QStringLiteral("core:sample_rate"), rate},
                                        {QStringLiteral("core:version"), QStringLiteral("1.0.0")},
                                        {QStringLiteral("other:field"), QStringLiteral("kept")}}},
                           {QStringLiteral("captures"), QJsonArray{QJsonObject{{QStringLiteral("core:sample_start"), 0}}}},
                           {QStringLiteral("annotations"), foreign}};
    Fixture f;
    QVERIFY(f.open(QJsonDocument(root).toJson()));
    // The one past the data is skipped, and the user told.
    QCOMPARE(boxes.shown->size(), 1);
    QVERIFY(boxes.shown->first().text.contains(QStringLiteral("skipped annotations: 1")));
    boxes.shown->clear();

    f.window->form().actionPos->trigger();
    QVERIFY(f.window->form().actionPos->isChecked());
    QVector<qint64> positions;
    QStringList labels;
    for (const MarkerRecord &m : f.window->currentFileMarkers()) {
        positions.append(m.position);
        labels.append(m.label);
    }
    QCOMPARE(positions, (QVector<qint64>{20000, 30000, 250000, 399000}));
    QCOMPARE(labels[0], odd);
    QCOMPARE(labels[3], QStringLiteral("past the end"));
    // In the menu as written: the tab visible, no '&' taken for a shortcut key.
    QStringList menu;
    for (QAction *entry : f.window->currentMarkerMenu()->actions())
        menu.append(entry->iconText());
    const QString shown = QStringLiteral("Wärme \"x\" \\ <b>bold</b>\\x09&amp; ✓");
    QVERIFY2(menu.contains(shown), qPrintable(menu.join(QLatin1Char('|'))));

    // Stepping visits each block holding a marker, in order, then stays.
    QVector<qint64> visited;
    for (int step = 0; step < 6; ++step) {
        f.action("actionNextMarker")->trigger();
        QTest::qWait(10);
        const qint64 first = f.window->currentFirstSample();
        if (!visited.isEmpty() && visited.last() == first)
            break;
        visited.append(first);
    }
    QVERIFY(visited.size() >= 3);
    for (qint64 position : positions) {
        bool covered = false;
        for (qint64 first : visited)
            covered = covered || (position >= first && position < first + blockSize);
        QVERIFY2(covered, qPrintable(QString::number(position)));
    }

    QVERIFY(f.findBursts());
    f.label(0, "actionLabelKind", QStringLiteral("Door bell"));
    f.action("actionSaveAnnotations")->trigger();
    QVERIFY2(boxes.shown->isEmpty(), qPrintable(boxes.shown->isEmpty() ? QString() : boxes.shown->first().text));
    const QJsonObject saved = jsonFile(f.dir.filePath(QStringLiteral("bursts.sigmf-meta")));
    QCOMPARE(saved.value(QStringLiteral("global")).toObject().value(QStringLiteral("other:field")).toString(),
             QStringLiteral("kept"));
    const QJsonArray annotations = saved.value(QStringLiteral("annotations")).toArray();
    QCOMPARE(annotations.size(), foreign.size() + f.session().bursts().size());
    for (const QJsonValue &mine : foreign)
        QVERIFY2(annotations.contains(mine), qPrintable(QJsonDocument(mine.toObject()).toJson()));
}

// The Bursts dock comes back where and as it was left; at the first start it is hidden at the bottom.
void TestKindsWindow::burstsDockPlaceIsRestored()
{
    const QString ini = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Tarvix.ini");
    QFile::remove(ini);
    {
        MainWindow window;
        window.show();
        QVERIFY(window.burstsDockWidget()->isHidden());
        QCOMPARE(window.dockWidgetArea(window.burstsDockWidget()), Qt::BottomDockWidgetArea);
        window.close();
    }
    {
        // Saved while it was never shown: still hidden.
        MainWindow window;
        window.show();
        QVERIFY(window.burstsDockWidget()->isHidden());
        window.addDockWidget(Qt::RightDockWidgetArea, window.burstsDockWidget());
        window.burstsDockWidget()->show();
        window.close();
    }
    {
        MainWindow window;
        window.show();
        QVERIFY(!window.burstsDockWidget()->isHidden());
        QCOMPARE(window.dockWidgetArea(window.burstsDockWidget()), Qt::RightDockWidgetArea);
        window.burstsDockWidget()->hide();
        window.close();
    }
    MainWindow window;
    window.show();
    QVERIFY(window.burstsDockWidget()->isHidden());
    QCOMPARE(window.dockWidgetArea(window.burstsDockWidget()), Qt::RightDockWidgetArea);
    window.close();
    QFile::remove(ini);
}

TARVIX_WINDOW_TEST_MAIN(TestKindsWindow)
#include "test_kinds_window.moc"
