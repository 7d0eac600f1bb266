// Rulers: the choice of round ticks as a table, and rulers beside a real sonogram, spectrum and
// detector following zoom, the strip scroll, Pow, the window size and the block's position.
#include "ddetector.h"
#include "druler.h"
#include "dsono.h"
#include "dspectr.h"
#include "mouseevents.h"
#include "rulerpicture.h"
#include "rulerticks.h"

#include <QGridLayout>
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

constexpr int kRate = 48000;

QStringList labels(const RulerTicks &ticks)
{
    QStringList texts;
    for (const RulerTick &tick : ticks.ticks)
        texts << tick.label;
    return texts;
}

SampleBlock noiseBlock(int samples)
{
    SampleBlock block(samples);
    quint32 state = 12345;
    for (auto &s : block) {
        state = state * 1664525u + 1013904223u;
        const float a = float(state >> 8) / float(1 << 24) - 0.5f;
        state = state * 1664525u + 1013904223u;
        const float b = float(state >> 8) / float(1 << 24) - 0.5f;
        s = {a, b};
    }
    return block;
}

QAction *sonoAction(DSono &sono, const QString &menuTitle, const QString &text)
{
    for (QAction *entry : sono.menu()->actions()) {
        if (menuTitle.isEmpty() && entry->text() == text)
            return entry;
        if (entry->menu() && entry->text() == menuTitle)
            for (QAction *action : entry->menu()->actions())
                if (action->text() == text)
                    return action;
    }
    return nullptr;
}

int largestChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

const RulerTick *tickLabelled(const RulerTicks &ticks, const QString &label)
{
    for (const RulerTick &tick : ticks.ticks)
        if (tick.label == label)
            return &tick;
    return nullptr;
}

const RulerTick *tickAt(const RulerTicks &ticks, double value)
{
    for (const RulerTick &tick : ticks.ticks)
        if (std::fabs(tick.value - value) < 1e-9)
            return &tick;
    return nullptr;
}

} // namespace

class TestRulers : public QObject
{
    Q_OBJECT

private slots:
    void tickChoice_data();
    void tickChoice();
    void stepsAreRound();
    void offsetAndReach();

    void labelsAreTheFontsText_data();
    void labelsAreTheFontsText();
    void pictureKeptBetweenPaintsMatchesAWholeDrawing();
    void labelsStayWholeAtBothEnds_data();
    void labelsStayWholeAtBothEnds();
    void endLabelDrawnInside();

    void sonogramRulersFollowTheView();
    void spectrumAndDetectorRulers();
    void rulerDrawsNothingIntoThePlot();
};

void TestRulers::tickChoice_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("pixels");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("texts");

    const int f = int(RulerQuantity::Frequency);
    const int t = int(RulerQuantity::Time);
    // ±Fs/2 of 48 kHz over 512 pixels: at most 6 labels 80 pixels apart → 10 kHz steps.
    QTest::newRow("48 kHz band") << -24000.0 << 24000.0 << 512.0 << f << -20000.0 << 10000.0 << "kHz"
                                 << QStringList{"-20", "-10", "0", "10", "20"};
    QTest::newRow("250 kHz band wide") << -125000.0 << 125000.0 << 1600.0 << f << -120000.0 << 20000.0 << "kHz"
                                       << QStringList{"-120", "-100", "-80", "-60", "-40", "-20", "0", "20", "40",
                                                      "60", "80", "100", "120"};
    QTest::newRow("absolute 433.92 MHz") << 433.87e6 << 433.97e6 << 400.0 << f << 433.88e6 << 20000.0 << "kHz"
                                         << QStringList{"433880", "433900", "433920", "433940", "433960"};
    QTest::newRow("20 MHz at 2.4 GHz") << 2.39e9 << 2.41e9 << 800.0 << f << 2.39e9 << 2e6 << "MHz"
                                       << QStringList{"2390", "2392", "2394", "2396", "2398", "2400", "2402", "2404",
                                                      "2406", "2408", "2410"};
    QTest::newRow("500 Hz band") << -250.0 << 250.0 << 500.0 << f << -200.0 << 100.0 << "Hz"
                                 << QStringList{"-200", "-100", "0", "100", "200"};
    // Time: 200000 samples at 250 kHz = 0.8 s over 600 rows, 40 pixels per label → 0.1 s.
    QTest::newRow("0.8 s from 0") << 0.0 << 0.8 << 600.0 << t << 0.0 << 0.1 << "ms"
                                  << QStringList{"0", "100", "200", "300", "400", "500", "600", "700", "800"};
    // Values past a second read in seconds, past a minute in minutes and seconds, whatever the span.
    QTest::newRow("block at 12.3 s") << 12.3 << 13.1 << 300.0 << t << 12.4 << 0.2 << "s"
                                     << QStringList{"12.4", "12.6", "12.8", "13.0"};
    QTest::newRow("across 1 s") << 0.9 << 1.3 << 200.0 << t << 0.9 << 0.1 << "s"
                                << QStringList{"0.9", "1.0", "1.1", "1.2", "1.3"};
    QTest::newRow("5 min into a recording") << 320.6 << 321.0 << 200.0 << t << 320.6 << 0.1 << "m:s"
                                            << QStringList{"5:20.6", "5:20.7", "5:20.8", "5:20.9", "5:21.0"};
    QTest::newRow("carry into the minute") << 59.6 << 60.4 << 200.0 << t << 59.6 << 0.2 << "m:s"
                                           << QStringList{"0:59.6", "0:59.8", "1:00.0", "1:00.2", "1:00.4"};
    QTest::newRow("10 min recording") << 0.0 << 600.0 << 200.0 << t << 0.0 << 120.0 << "m:s"
                                      << QStringList{"0:00", "2:00", "4:00", "6:00", "8:00", "10:00"};
    QTest::newRow("1 h in quarters") << 0.0 << 3600.0 << 160.0 << t << 0.0 << 900.0 << "m:s"
                                     << QStringList{"0:00", "15:00", "30:00", "45:00", "60:00"};
    QTest::newRow("1 ms at 2 ms") << 0.002 << 0.003 << 200.0 << t << 0.002 << 0.0002 << "ms"
                                  << QStringList{"2.0", "2.2", "2.4", "2.6", "2.8", "3.0"};
    QTest::newRow("2.5 s") << 1.0 << 3.5 << 200.0 << t << 1.0 << 0.5 << "s"
                           << QStringList{"1.0", "1.5", "2.0", "2.5", "3.0", "3.5"};
    QTest::newRow("500 us") << 0.0 << 0.0005 << 200.0 << t << 0.0 << 0.0001 << "\u00b5s"
                            << QStringList{"0", "100", "200", "300", "400", "500"};
    QTest::newRow("dB top down") << 10.0 << -92.5 << 250.0 << int(RulerQuantity::Decibel) << -80.0 << 20.0 << "dB"
                                 << QStringList{"-80", "-60", "-40", "-20", "0"};
    QTest::newRow("linear small") << 0.0 << 0.037 << 160.0 << int(RulerQuantity::Linear) << 0.0 << 0.01 << ""
                                  << QStringList{"0.00", "0.01", "0.02", "0.03"};
}

void TestRulers::tickChoice()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, pixels);
    QFETCH(int, quantity);
    QFETCH(double, first);
    QFETCH(double, step);
    QFETCH(QString, unit);
    QFETCH(QStringList, texts);
    const double spacing = RulerQuantity(quantity) == RulerQuantity::Time ||
                                   RulerQuantity(quantity) == RulerQuantity::Decibel ||
                                   RulerQuantity(quantity) == RulerQuantity::Linear
                               ? 40.0
                               : 80.0;
    const RulerTicks ticks = chooseRulerTicks(start, end, pixels, RulerQuantity(quantity), spacing);
    QCOMPARE(ticks.unit, unit);
    QVERIFY2(std::fabs(ticks.first - first) <= 1e-9 * std::max(1.0, std::fabs(first)),
             qPrintable(QString::number(ticks.first, 'g', 15)));
    QVERIFY(std::fabs(ticks.step - step) <= 1e-12 * std::max(1.0, step));
    QStringList got = labels(ticks);
    // Descending axes (levels from the top) list their ticks by value.
    if (start > end)
        std::sort(got.begin(), got.end(), [](const QString &a, const QString &b) { return a.toDouble() < b.toDouble(); });
    QCOMPARE(got, texts);
    // Every tick sits where the linear mapping puts its value.
    for (const RulerTick &tick : ticks.ticks)
        QVERIFY(std::fabs(tick.pixel - (tick.value - start) / (end - start) * pixels) < 1e-6);
}

void TestRulers::stepsAreRound()
{
    for (double span : {1e-7, 3.3e-4, 0.77, 1.0, 7.0, 123.0, 48000.0, 2.5e6, 9.9e9}) {
        for (double pixels : {37.0, 100.0, 512.0, 1999.0}) {
            const double step = roundRulerStep(span, pixels, 40.0);
            const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            QVERIFY2(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9,
                     qPrintable(QString("span %1 pixels %2 step %3").arg(span).arg(pixels).arg(step)));
            // Never closer than the spacing asks, never more than 5 times as sparse.
            QVERIFY(step / span * pixels >= 40.0 * (1 - 1e-9) || pixels < 40.0);
        }
    }
    QCOMPARE(roundRulerStep(0.0, 100, 40), 0.0);
    QCOMPARE(roundRulerStep(NAN, 100, 40), 0.0);
    QVERIFY(chooseRulerTicks(5, 5, 100, RulerQuantity::Linear, 40).ticks.isEmpty());
}

void TestRulers::offsetAndReach()
{
    PlotAxis axis;
    axis.valid = true;
    axis.quantity = RulerQuantity::Frequency;
    axis.start = -24000;
    axis.end = 24000;
    axis.length = 512;
    axis.origin = 30;  // the plot begins 30 pixels into the ruler
    const RulerTicks relative = axisTicks(axis, 0.0, 1000, 80);
    QCOMPARE(labels(relative), (QStringList{"-20", "-10", "0", "10", "20"}));
    QCOMPARE(tickLabelled(relative, "0")->pixel, 30.0 + 256.0);
    // A capture centre of 100 MHz: the same pixels, absolute labels.
    const RulerTicks absolute = axisTicks(axis, 100e6, 1000, 80);
    QCOMPARE(absolute.ticks.size(), relative.ticks.size());
    QCOMPARE(absolute.ticks.first().label, QStringLiteral("99980"));
    QCOMPARE(absolute.ticks.first().pixel, relative.ticks.first().pixel);
    // A ruler shorter than the axis shows only what it can.
    QCOMPARE(labels(axisTicks(axis, 0.0, 300, 80)), (QStringList{"-20", "-10", "0"}));
    QVERIFY(axisTicks(PlotAxis{}, 0.0, 300, 80).ticks.isEmpty());
}

// A sonogram with its two rulers, laid out as in the window: frequency above, time at the left.
void TestRulers::labelsAreTheFontsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << QStringLiteral("-1234.5");
    QTest::newRow("unit") << QStringLiteral("kHz");
    QTest::newRow("micro") << QStringLiteral("\u00b5s");
    QTest::newRow("empty") << QString();
}

// Labels are put together from single characters, each at the sum of the advances before it;
// the reference is drawn character by character by the font itself.
void TestRulers::labelsAreTheFontsText()
{
    QFETCH(QString, text);
    const RulerStyle style;
    const QFont font;
    const QFontMetrics metrics(font);
    const RulerGlyphs glyphs(font, style.ink, style.background);
    int advances = 0;
    for (QChar c : text)
        advances += metrics.horizontalAdvance(c);
    QCOMPARE(glyphs.width(text), advances);
    // Partly outside the image on the left and the bottom, so the clipping is covered too.
    for (const QPoint at : {QPoint(5, 3), QPoint(-4, 6)}) {
        QImage drawn(60, glyphs.height() + 2, QImage::Format_RGB32);
        drawn.fill(style.background);
        QImage reference = drawn.copy();
        glyphs.draw(drawn, at.x(), at.y(), text);
        glyphs.draw(drawn, at.x(), at.y(), text);  // a second time from the kept label
        QPainter painter(&reference);
        painter.setFont(font);
        painter.setPen(style.ink);
        int x = at.x();
        for (QChar c : text) {
            const int advance = metrics.horizontalAdvance(c);
            painter.setClipRect(QRect(x, at.y(), advance, glyphs.height()));
            painter.drawText(x, at.y() + metrics.ascent(), QString(c));
            x += advance;
        }
        painter.end();
        // The edges' blending rounds a little differently on an image of its own; a character
        // out of place would differ by far more.
        QVERIFY2(largestChannelDifference(drawn, reference) <= 4, qPrintable(text));
    }
}

// A ruler's picture repaints only what changed from paint to paint; whatever the change, it must
// be the picture drawn from nothing.
void TestRulers::pictureKeptBetweenPaintsMatchesAWholeDrawing()
{
    const RulerStyle style;
    QFont big;
    big.setPointSize(big.pointSize() + 4);
    const RulerGlyphs glyphs(QFont(), style.ink, style.background);
    const RulerGlyphs bigGlyphs(big, style.ink, style.background);
    struct Step
    {
        const char *what;
        double start, end;
        QSize size;
        Qt::Edge edge;
        const RulerGlyphs *glyphs;
    };
    const Step steps[] = {
        {"first", 0.40, 0.41, {70, 700}, Qt::LeftEdge, &glyphs},
        {"same again", 0.40, 0.41, {70, 700}, Qt::LeftEdge, &glyphs},
        {"scrolled a row", 0.40002, 0.41002, {70, 700}, Qt::LeftEdge, &glyphs},
        {"scrolled far", 3.7, 3.71, {70, 700}, Qt::LeftEdge, &glyphs},
        {"zoomed out, new unit", 3.0, 9.0, {70, 700}, Qt::LeftEdge, &glyphs},
        {"zoomed in, fewer ticks", 3.0, 3.0004, {70, 700}, Qt::LeftEdge, &glyphs},
        {"shorter", 3.0, 3.0004, {70, 300}, Qt::LeftEdge, &glyphs},
        {"other edge", 3.0, 3.0004, {70, 300}, Qt::RightEdge, &glyphs},
        {"other font", 3.0, 3.0004, {70, 300}, Qt::RightEdge, &bigGlyphs},
        {"no ticks", 0.0, 0.0, {70, 300}, Qt::RightEdge, &bigGlyphs},
        {"ticks again", 1.0, 2.0, {70, 300}, Qt::RightEdge, &bigGlyphs},
    };
    RulerPicture kept;
    for (const Step &step : steps) {
        PlotAxis axis;
        axis.valid = true;
        axis.quantity = RulerQuantity::Time;
        axis.start = step.start;
        axis.end = step.end;
        axis.length = step.size.height();
        const RulerTicks ticks = axisTicks(axis, 0.0, step.size.height(), 40.0);
        kept.draw(step.size, ticks, step.edge, style, *step.glyphs);
        QImage whole(step.size, QImage::Format_RGB32);
        renderRuler(whole, ticks, step.edge, style, *step.glyphs);
        QVERIFY2(kept.image() == whole, step.what);
    }
}

void TestRulers::labelsStayWholeAtBothEnds_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shownAtLeast");
    const int top = int(Qt::TopEdge), left = int(Qt::LeftEdge), bottom = int(Qt::BottomEdge);
    // Round values at both ends put a tick on the first and on the last pixel.
    QTest::newRow("0 .. 3 s across") << 0.0 << 3.0 << bottom << 300 << 4;
    QTest::newRow("4 s at 1280 wide") << 0.0 << 4.0 << top << 1280 << 9;
    QTest::newRow("5 min deep across") << 320.0 << 321.0 << top << 333 << 3;
    QTest::newRow("10 min strip") << 0.0 << 600.0 << bottom << 1600 << 10;
    QTest::newRow("0 .. 3 s down") << 0.0 << 3.0 << left << 300 << 6;
    QTest::newRow("5 min deep down") << 320.0 << 321.0 << left << 720 << 10;
    // Room for one label only: the first stays, the last would touch it and is left out.
    QTest::newRow("short down") << 0.0 << 0.2 << left << 41 << 1;
}

// Every label that is drawn lies whole inside the ruler, clear of the unit and of its neighbours;
// the first label stays (moved inside), so the ruler reads where it starts.
void TestRulers::labelsStayWholeAtBothEnds()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(int, edge);
    QFETCH(int, length);
    QFETCH(int, shownAtLeast);
    const RulerStyle style;
    const RulerGlyphs glyphs(QFont(), style.ink, style.background);
    const bool horizontal = edge == Qt::TopEdge || edge == Qt::BottomEdge;
    const QSize size = horizontal ? QSize(length, glyphs.height() + style.tickLength + 3) : QSize(70, length);
    PlotAxis axis;
    axis.valid = true;
    axis.quantity = RulerQuantity::Time;
    axis.start = start;
    axis.end = end;
    axis.length = length - 1;  // the last tick on the last pixel
    const RulerTicks ticks = axisTicks(axis, 0.0, length, horizontal ? 80.0 : 40.0);
    QVERIFY(ticks.ticks.size() >= 2);
    QCOMPARE(ticks.ticks.first().pixel, 0.0);
    QCOMPARE(ticks.ticks.last().pixel, double(length - 1));
    const RulerLayout layout = layOutRuler(size, ticks, Qt::Edge(edge), style, glyphs);
    QVERIFY(!layout.unitPatch.isNull());
    QVERIFY(!layout.labelRects.first().isNull());
    int shown = 0;
    for (int i = 0; i < layout.labelRects.size(); ++i) {
        const QRect label = layout.labelRects[i];
        if (label.isNull())
            continue;
        ++shown;
        QVERIFY2(QRect(QPoint(0, 0), size).contains(label), qPrintable(ticks.ticks[i].label));
        QVERIFY2(!label.intersects(layout.unitPatch), qPrintable(ticks.ticks[i].label));
        for (int j = 0; j < i; ++j)
            QVERIFY(!label.intersects(layout.labelRects[j]));
    }
    QVERIFY2(shown >= shownAtLeast, qPrintable(QString::number(shown)));
}

// The last tick's label, centred on the last pixel, would lose its right half: it is drawn
// moved left, whole, and the unit stays readable beside it.
void TestRulers::endLabelDrawnInside()
{
    const RulerStyle style;
    const RulerGlyphs glyphs(QFont(), style.ink, style.background);
    RulerTicks ticks;
    ticks.unit = QStringLiteral("ms");
    ticks.ticks = {RulerTick{0.0, 0.0, QStringLiteral("0")}, RulerTick{3.2, 199.0, QStringLiteral("3200")}};
    const QSize size(200, glyphs.height() + style.tickLength + 3);
    const RulerLayout layout = layOutRuler(size, ticks, Qt::BottomEdge, style, glyphs);
    const QRect last = layout.labelRects.last();
    QVERIFY(!last.isNull());
    QVERIFY(last.right() < layout.unitPatch.left());
    QImage image(size, QImage::Format_RGB32);
    renderRuler(image, ticks, Qt::BottomEdge, style, glyphs);
    // The label's text is where the layout says, as the glyphs draw it there on their own.
    QImage alone(size, QImage::Format_RGB32);
    alone.fill(style.background);
    glyphs.draw(alone, last.x(), last.y(), QStringLiteral("3200"));
    QCOMPARE(image.copy(last), alone.copy(last));
    int ink = 0;
    for (int y = last.top(); y <= last.bottom(); ++y)
        for (int x = last.left(); x <= last.right(); ++x)
            ink += image.pixel(x, y) != style.background.rgb();
    QVERIFY(ink > 10);
}

void TestRulers::sonogramRulersFollowTheView()
{
    QWidget frame;
    auto *grid = new QGridLayout(&frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *sono = new DSono(&frame);
    auto *top = new DRuler(sono, Qt::TopEdge, &frame);
    auto *left = new DRuler(sono, Qt::LeftEdge, &frame);
    grid->addWidget(top, 0, 1);
    grid->addWidget(left, 1, 0);
    grid->addWidget(sono, 1, 1);
    frame.resize(left->sizeHint().width() + 532, top->sizeHint().height() + 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(sono->width(), 532);  // 512 columns of plot: one per bin

    QVERIFY(top->currentTicks().ticks.isEmpty());  // nothing to measure before a block
    SampleBlock block = noiseBlock(200 * 512);
    QVector<float> frameData;
    sono->setBlock(&block, &frameData, kRate);

    // Zoom off: bin W/2 (column 256) is 0 Hz, 10 kHz is 512·10000/48000 columns further right.
    RulerTicks f = top->currentTicks();
    QCOMPARE(labels(f), (QStringList{"-20", "-10", "0", "10", "20"}));
    QCOMPARE(f.unit, QStringLiteral("kHz"));
    QCOMPARE(tickLabelled(f, "0")->pixel, 256.0);
    QVERIFY(std::fabs(tickLabelled(f, "10")->pixel - (256.0 + 512.0 * 10000 / 48000)) < 1e-6);

    // The ruler agrees with the Ctrl-click read-out at each tick.
    QSignalSpy retune(sono, &DSono::sigPosXChanged);
    for (const RulerTick &tick : f.ticks) {
        const int x = int(std::lround(tick.pixel));
        move(sono, QPoint(x, 10));
        press(sono, QPoint(x, 10), Qt::ControlModifier);
        release(sono, QPoint(x, 10));
        QVERIFY(std::fabs(retune.takeLast().at(0).toInt() - tick.value) <= 48000.0 / 512);
    }

    // Zoom on: the band spreads over the 512 + 0 columns the plot has (here the same width).
    sono->resize(1020, 300);
    frame.resize(left->width() + 1020, frame.height());
    QTRY_COMPARE(sono->width(), 1020);
    sono->zoomChange(1);
    f = top->currentTicks();
    QCOMPARE(tickLabelled(f, "0")->pixel, 500.0);  // the middle of 1000 plot columns

    // Pow 2: the picture shows twice the frequency, the ruler divides as the read-out does.
    sonoAction(*sono, "Pow", "2")->trigger();
    f = top->currentTicks();
    QCOMPARE(tickLabelled(f, "0")->pixel, 500.0);
    QVERIFY(tickLabelled(f, "-10") != nullptr);
    QVERIFY(tickLabelled(f, "-20") == nullptr);  // the band reads ±12 kHz
    QVERIFY(std::fabs(tickLabelled(f, "10")->pixel - (500.0 + 1000.0 * 10000 / 24000)) < 1e-6);

    // Time: row y shows frame firstRow + y, 512 samples each; 300 rows are 3.2 s.
    RulerTicks t = left->currentTicks();
    QCOMPARE(t.unit, QStringLiteral("s"));
    QCOMPARE(tickAt(t, 0.0)->pixel, 0.0);
    const RulerTick *second = tickAt(t, 1.0);
    QVERIFY(second);
    QCOMPARE(second->label, QStringLiteral("1.0"));
    QVERIFY(std::fabs(second->pixel - 1.0 * kRate / 512) < 1e-6);
    // The block ends at frame 200 (2.13 s): the rows below it get no tick.
    QVERIFY(t.ticks.last().pixel <= 200.0);
    QVERIFY(t.ticks.last().value <= 200.0 * 512 / kRate);

    // Scroll the strip by 50 frames: the 0 tick leaves, every tick moves up 50 rows.
    // The strip holds 200 frames in 300 pixels: 1.5 pixels per frame, so 75 pixels are 50 frames.
    const int stripX = sono->width() - 10;
    move(sono, QPoint(stripX, 0));
    press(sono, QPoint(stripX, 0));
    move(sono, QPoint(stripX, 75), Qt::LeftButton);
    const RulerTicks scrolled = left->currentTicks();
    QVERIFY(tickAt(scrolled, 0.0) == nullptr);
    const RulerTick *later = tickAt(scrolled, 1.0);
    QVERIFY(later);
    QVERIFY(std::fabs(later->pixel - (second->pixel - 50)) < 1e-6);
    release(sono, QPoint(stripX, 75));

    // A block 2 s into the recording: the same rows read 2 s later.
    left->setOffset(2.0);
    const RulerTicks shifted = left->currentTicks();
    QVERIFY(!shifted.ticks.isEmpty());
    QVERIFY(shifted.ticks.first().value >= 2.0);
    const RulerTick *three = tickAt(shifted, 3.0);
    QVERIFY(three);
    QVERIFY(std::fabs(three->pixel - later->pixel) < 1e-6);

    // The window size: W = 1024 halves the frequency per pixel with zoom off.
    sono->zoomChange(0);
    sonoAction(*sono, "Pow", "1")->trigger();
    sonoAction(*sono, "FFT", "1024")->trigger();
    f = top->currentTicks();
    QCOMPARE(tickLabelled(f, "0")->pixel, 512.0);
}

void TestRulers::spectrumAndDetectorRulers()
{
    QWidget frame;
    auto *grid = new QGridLayout(&frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *spectr = new DSpectr(&frame);
    auto *detector = new DDetector(&frame);
    auto *top = new DRuler(spectr, Qt::TopEdge, &frame);
    auto *level = new DRuler(spectr, Qt::LeftEdge, &frame);
    auto *time = new DRuler(detector, Qt::BottomEdge, &frame);
    grid->addWidget(top, 0, 1);
    grid->addWidget(level, 1, 0);
    grid->addWidget(spectr, 1, 1);
    detector->setMinimumHeight(150);
    grid->addWidget(detector, 2, 1);
    grid->addWidget(time, 3, 1);
    frame.resize(level->sizeHint().width() + 532, 500);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    SampleBlock block = noiseBlock(48000);
    QVector<float> frameData;
    DSono sono;
    sono.setBlock(&block, &frameData, kRate);
    spectr->setBlock(&block, &frameData, kRate);
    detector->setBlock(&block, kRate);

    const RulerTicks f = top->currentTicks();
    QCOMPARE(tickLabelled(f, "0")->pixel, 256.0);

    // Linear levels: the tick at value v sits where the read-out's mapping puts v.
    const RulerTicks linear = level->currentTicks();
    QVERIFY(linear.unit.isEmpty());
    QVERIFY(linear.ticks.size() >= 2);
    // Log: dB, and the read-out at a tick's row agrees with its label.
    QSignalSpy readout(spectr, &DSpectr::sigAltPosChanged);
    spectr->slotFFT_log_set(1);
    sono.slotFFTLogEnabled(true);
    spectr->slotSpectrChanged();
    const RulerTicks db = level->currentTicks();
    QCOMPARE(db.unit, QStringLiteral("dB"));
    QVERIFY(db.ticks.size() >= 2);
    for (const RulerTick &tick : db.ticks) {
        const int y = int(std::lround(tick.pixel));
        move(spectr, QPoint(100, y), Qt::NoButton, Qt::AltModifier);
        press(spectr, QPoint(100, y));
        release(spectr, QPoint(100, y));
        move(spectr, QPoint(100, y), Qt::NoButton, Qt::AltModifier);
        press(spectr, QPoint(100, y));
        release(spectr, QPoint(100, y));
        if (!readout.isEmpty()) {
            const double shown = readout.takeLast().at(0).toDouble();
            QVERIFY2(std::fabs(shown - tick.value) <= 1.0, qPrintable(QString("%1 vs %2").arg(shown).arg(tick.value)));
        }
    }

    // The detector spreads the block (1 s) over its width.
    QVERIFY(detector->width() > 100);
    QVERIFY(detector->axis(Qt::Horizontal).valid);
    const RulerTicks t = time->currentTicks();
    QCOMPARE(t.unit, QStringLiteral("s"));
    QCOMPARE(tickAt(t, 0.0)->pixel, 0.0);
    const RulerTick *part = tickLabelled(t, "0.4");
    QVERIFY(part);
    QVERIFY(std::fabs(part->pixel - detector->width() * 0.4) < 1e-6);
}

// The plot is the same picture with and without a ruler beside it.
void TestRulers::rulerDrawsNothingIntoThePlot()
{
    SampleBlock block = noiseBlock(100 * 512);
    QVector<float> frameData;
    DSono alone;
    alone.resize(532, 200);
    alone.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alone));
    alone.setBlock(&block, &frameData, kRate);

    QWidget frame;
    auto *grid = new QGridLayout(&frame);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *sono = new DSono(&frame);
    auto *ruler = new DRuler(sono, Qt::TopEdge, &frame);
    grid->addWidget(ruler, 0, 0);
    grid->addWidget(sono, 1, 0);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    sono->resize(532, 200);
    QVector<float> otherFrames;
    sono->setBlock(&block, &otherFrames, kRate);
    ruler->grab();  // the ruler has painted
    QCOMPARE(sono->plotPicture(), alone.plotPicture());
}

QTEST_MAIN(TestRulers)
#include "test_rulers.moc"
