/*
 * Draws a sample block's time-domain trace as a density picture in one detector mode, with the
 * block's markers, a grid, a demodulation overlay and a rubber-band marker selection on top.
 * setBlock, showCorrelation, showMode and the menu's modeChange each set the mode and then call
 * drawTrace. drawTrace either takes counts that traceProduct made with the block for the same mode
 * and picture size, or computes them from traceValues, and then paints them into plotImage and
 * plotPixmap for paintEvent. Marker columns come from traceValueCount divided by the picture
 * width, and selectedMarkers holds ascending marker indices. Correlation mode lasts only until the
 * next block, because previousMode remembers the mode it replaced.
 */
#include "ddetector.h"

#include "demodoverlay.h"
#include "densityimage.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include <cmath>

namespace {

// Translucent green (alpha 100 of 255) for the rubber band while it is dragged.
const QColor selectionFill(0, 255, 60, 100);
// Farther left or right than any picture or rubber band can reach.
constexpr int offPictureColumn = 1 << 24;

// Runs with each block to fill the declared product: the trace in the order's mode, its density
// counts at the order's size and its peak, with the values left inside the product.
void makeTraceCounts(const BlockFrames &frames, const DetectorOrder &order, DetectorCounts &made)
{
    computeDetectorTrace(frames.block, order.mode, made.values);
    made.peak = traceDensityCounts(made.values, order.size.width(), order.size.height(), made.counts);
    made.valueCount = made.values.size();
}

} // namespace

// The menu must exist before createModeActions, which adds actions to it.
DDetector::DDetector(QWidget *parent) : DPlot(parent)
{
    QColor chart(QStringLiteral("#96be00"));
    chart.setAlpha(150);
    setChartColor(chart);

    densityPalette = ::densityPalette();
    modeMenu = new QMenu(this);
    createModeActions();
    modeMenu->setTitle(tr("Detector"));
}

void DDetector::createModeActions()
{
    actionAmplitude = createModeAction(tr("&Amplitude"), DetectorMode::Amplitude, QKeySequence(Qt::Key_A));
    actionFrequency = createModeAction(tr("Frequency"), DetectorMode::Frequency, QKeySequence(Qt::Key_F));
    actionPhase = createModeAction(tr("Phase"), DetectorMode::Phase, QKeySequence(Qt::Key_P));
    actionCorrelation = createModeAction(tr("Correlation"), DetectorMode::Correlation, QKeySequence());
    // Matches the default mode, Phase, so the menu and the drawn trace agree before any choice is
    // made.
    actionPhase->setChecked(true);

    // Correlation is only ever offered while it is already the mode, so choosing it does nothing.
    for (QAction *action : {actionAmplitude, actionFrequency, actionPhase})
        connect(action, &QAction::triggered, this, &DDetector::modeChange);

    // Exclusive, so checking any one action unchecks the rest; Correlation belongs to the group so
    // that showing it clears the other checks even though it is not in the menu.
    modeGroup = new QActionGroup(this);
    modeGroup->setExclusive(true);
    for (QAction *action : {actionAmplitude, actionFrequency, actionPhase, actionCorrelation})
        modeGroup->addAction(action);
    // Correlation is left out here; showContextMenu adds it only for the time the menu is open.
    modeMenu->addAction(actionAmplitude);
    modeMenu->addAction(actionFrequency);
    modeMenu->addAction(actionPhase);
}

QAction *DDetector::createModeAction(const QString &text, DetectorMode value, const QKeySequence &shortcut)
{
    auto *action = new QAction(text, this);
    // The mode is stored as an int, and modeChange converts it back into a DetectorMode.
    action->setData(static_cast<int>(value));
    action->setCheckable(true);
    action->setShortcut(shortcut);
    return action;
}

void DDetector::setBlock(const SampleBlock *_block, int _sampleRate)
{
    block = _block;
    sampleRate = _sampleRate;
    // A correlation belongs to the block it was searched in.
    mode = blockMode();
    // The mode is set first, so drawTrace asks the product for counts in the mode the block will
    // be shown in.
    drawBackground();
    drawTrace();
    update();
    // The time axis depends on the block's length and the sample rate, which may both have
    // changed.
    emit sigAxesChanged();
}

void DDetector::declareProducts(BlockProducts &_products)
{
    traceProduct.declare(
        _products,
        [this]() {
            // There is no order before the first resize gives a picture size. blockMode is used
            // rather than mode, so the counts are never ordered for Correlation.
            return plotImage.isNull() ? std::nullopt : std::optional<DetectorOrder>(DetectorOrder{blockMode(), plotImage.size()});
        },
        &makeTraceCounts, false);
}

void DDetector::setMarkers(MarkerList _markers)
{
    // The selection is kept on purpose: indices past the new list simply select nothing.
    markers = std::move(_markers);
    markersShown = true;
    update();
}

void DDetector::showCorrelation(const QVector<float> *_values)
{
    // Saved only on entering Correlation. A second search therefore keeps the mode from before the
    // first one, and blockMode never returns Correlation.
    if (mode != DetectorMode::Correlation)
        previousMode = mode;
    mode = DetectorMode::Correlation;
    // Only the pointer is kept; computeTraceValues copies the values while drawing.
    correlation = _values;
    drawBackground();
    drawTrace();
    update();
}

QAction *DDetector::modeAction(DetectorMode _mode) const
{
    switch (_mode) {
    case DetectorMode::Amplitude: return actionAmplitude;
    case DetectorMode::Frequency: return actionFrequency;
    case DetectorMode::Phase: return actionPhase;
    case DetectorMode::Correlation: break;
    }
    // Correlation and any value outside the switch map to the Correlation action.
    return actionCorrelation;
}

void DDetector::showMode(DetectorMode _mode)
{
    // Checked even when the mode is unchanged, so the menu follows. setChecked does not emit
    // triggered, so modeChange is not called a second time.
    modeAction(_mode)->setChecked(true);
    if (_mode == mode)
        return;
    mode = _mode;
    drawTrace();
    update();
}

void DDetector::setDemodulation(const SpanDemodulation *_span)
{
    demodSpan = _span;
    // A new span or its removal clears the highlight of the previous one.
    highlightStart = highlightSamples = 0;
    update();
}

void DDetector::setDemodHighlight(qint64 _start, qint64 _samples)
{
    highlightStart = _start;
    highlightSamples = _samples;
    update();
}

TraceScale DDetector::traceScale() const
{
    TraceScale scale;
    scale.height = plotImage.height();
    // Integer halving before the conversion: a height of 101 gives half = 50.
    scale.half = double(plotImage.height() / 2);
    if (traceValueCount > 0)
        scale.pixelsPerSample = double(plotImage.width()) / double(traceValueCount);
    // For example, peak 2.0 and height 200 give half 100 and 50 pixels per unit. A zero peak falls
    // back to 1.0 instead of dividing by zero.
    scale.pixelsPerUnit = tracePeak > 0.0f ? scale.half / double(tracePeak) : 1.0;
    return scale;
}

void DDetector::modeChange()
{
    // Null when the slot is called directly instead of through an action's signal.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const auto chosen = static_cast<DetectorMode>(action->data().toInt());
    // Choosing the mode already shown does not redraw.
    if (chosen == mode)
        return;
    mode = chosen;
    drawTrace();
    update();
}

void DDetector::drawBackground()
{
    showPlainBackground();
}

void DDetector::drawTrace()
{
    // Without a block or before the first resize, nothing is drawn and the previous picture stays.
    if (!block || block->isEmpty() || plotImage.isNull())
        return;
    // Correlation never uses the product, which is made only for block modes. take gives null when
    // no counts were made for this exact mode and size, for example after a resize.
    DetectorCounts *made =
        mode != DetectorMode::Correlation ? traceProduct.take(DetectorOrder{mode, plotImage.size()}) : nullptr;
    if (made) {
        // Counted with the block: the values, as large as the block, stay with the product.
        densityCounts.swap(made->counts);
        traceValueCount = made->valueCount;
        tracePeak = made->peak;
        // Values from an earlier computed trace are released, because traceValueCount now
        // describes the product's values.
        traceValues = QVector<float>();
    } else {
        computeTraceValues();
        // The counts are made at the picture's size from the values just computed, and the peak
        // scales the overlay through traceScale.
        tracePeak = traceDensityCounts(traceValues, plotImage.width(), plotImage.height(), densityCounts);
        traceValueCount = traceValues.size();
    }
    // The density picture writes every pixel, so the background need not be copied first.
    paintDensity(densityCounts, plotImage, densityPalette);
    plotPixmap = QPixmap::fromImage(plotImage);
}

void DDetector::computeTraceValues()
{
    if (mode != DetectorMode::Correlation)
        computeDetectorTrace(*block, mode, traceValues);
    else if (correlation)
        traceValues = *correlation;  // a copy, so the owner may replace its trace without changing this picture
    else
        traceValues.clear();
}

void DDetector::resizeEvent(QResizeEvent *)
{
    // The plot covers the whole widget.
    plotRect = QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1));
    makeImages(size(), plotRect.size());
    drawBackground();
    drawTrace();
    // The horizontal axis's length is the picture width, which has just changed.
    emit sigAxesChanged();
}

PlotAxis DDetector::axis(Qt::Orientation orientation) const
{
    PlotAxis axis;
    // Only a horizontal time axis exists. Without a block, samples or a rate, the default
    // (invalid) axis is returned.
    if (orientation != Qt::Horizontal || !block || block->isEmpty() || sampleRate <= 0)
        return axis;
    axis.quantity = RulerQuantity::Time;
    axis.start = 0.0;
    // For example, 48000 samples at 48000 samples per second end the axis at 1.0 s.
    axis.end = double(block->size()) / sampleRate;
    axis.length = plotImage.width();
    axis.valid = axis.length > 0;
    return axis;
}

bool DDetector::markersVisible() const
{
    // Markers are neither drawn nor selectable in Correlation mode, or before setMarkers has been
    // called.
    return markersShown && !markers.isEmpty() && mode != DetectorMode::Correlation;
}

float DDetector::samplesPerPixel() const
{
    // For example, 48000 trace values over an 800-pixel picture give 60 samples per pixel. With no
    // trace yet, this is 0.
    return static_cast<float>(traceValueCount) / static_cast<float>(plotImage.width());
}

int DDetector::markerColumn(const MarkerRecord &marker, float spp) const
{
    // Before the first trace spp is 0 and the quotient infinite; such a marker is off the
    // picture and must not reach an int conversion that has no defined result.
    const float x = static_cast<float>(marker.position) / spp;
    // The negated test also catches NaN, which fails every comparison. For example, position 6000
    // at 60 samples per pixel gives column 100.
    if (!(std::fabs(x) < offPictureColumn))
        return offPictureColumn;
    return static_cast<int>(x);
}

void DDetector::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The pixmap is redrawn only when the exposed area touches the plot.
    if (event->rect().intersects(plotRect))
        painter.drawPixmap(0, 0, plotPixmap);
    if (showGrid)
        paintGrid(painter);
    if (markersVisible())
        paintMarkers(painter);
    if (demodSpan && mode != DetectorMode::Correlation)
        paintDemodOverlay(painter, *demodSpan, traceScale(), BitSpan{highlightStart, highlightSamples});
    // The band shows only while the left button drags it and the pointer is inside the widget.
    if (mouseInside && selectionVisible)
        painter.fillRect(selectionRect, selectionFill);
}

void DDetector::paintGrid(QPainter &painter) const
{
    const int w = plotImage.width();
    const int h = plotImage.height();
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    // Seven horizontal lines at eighths of the height and nine vertical lines at tenths of the
    // width. For example, a height of 400 puts lines at y = 50, 100, … 350.
    for (int k = 1; k <= 7; ++k) {
        const int y = static_cast<int>(h * (k * 0.125));
        painter.drawLine(0, y, w, y);
    }
    for (int k = 1; k <= 9; ++k) {
        const int x = static_cast<int>(w * (k * 0.1));
        painter.drawLine(x, 0, x, h);
    }
}

void DDetector::paintMarkers(QPainter &painter) const
{
    const int h = plotImage.height();
    const float spp = samplesPerPixel();
    // markerLines is reused across paints so that each repaint keeps its allocation.
    markerLines.clear();
    markerLines.reserve(markers.size());
    for (int i = 0; i < markers.size(); ++i) {
        const int x = markerColumn(markers[i], spp);
        // Markers that fall outside any reachable column are skipped, including every marker
        // before the first trace.
        if (x == offPictureColumn)
            continue;
        markerLines.append({x, markers[i].color, isSelected(i)});
    }
    // Many markers share a column: each column and pen is drawn once.
    dropOverdrawnMarkerLines(markerLines);
    // QColor(QRgb) ignores the alpha: the lines are opaque whatever the record holds.
    for (const MarkerLine &line : qAsConst(markerLines))
        markerStamps.draw(painter, Qt::Vertical, line.coordinate, 0, h, line.color | 0xFF000000u,
                          line.selected ? Qt::DashLine : Qt::DotLine);
}

bool DDetector::isSelected(int _index) const
{
    // The band selects in ascending order of index, so the selection is sorted.
    return std::binary_search(selectedMarkers.cbegin(), selectedMarkers.cend(), _index);
}

void DDetector::mousePressEvent(QMouseEvent *event)
{
    if (!block)
        return;
    // The fractional position is rounded to whole pixels.
    const QPoint p = event->localPos().toPoint();
    if (event->button() == Qt::LeftButton) {
        selecting = true;
        selectionVisible = true;
        selectionRect = QRect(p, p);
        // A new press starts a new selection and discards the old one.
        selectedMarkers.clear();
    } else if (event->button() == Qt::RightButton) {
        // A right click opens the mode menu and does not touch the selection.
        showContextMenu(event->screenPos().toPoint());
    }
    update();
}

void DDetector::showContextMenu(const QPoint &globalPos)
{
    // Correlation is offered, checked, only while it is the mode. exec blocks until the menu
    // closes, so the action is removed again before any other menu can show it.
    const bool offerCorrelation = mode == DetectorMode::Correlation;
    if (offerCorrelation) {
        actionCorrelation->setChecked(true);
        modeMenu->addAction(actionCorrelation);
    }
    modeMenu->exec(globalPos);
    if (offerCorrelation)
        modeMenu->removeAction(actionCorrelation);
}

void DDetector::mouseMoveEvent(QMouseEvent *event)
{
    if (selecting)
        selectionRect.setBottomRight(event->localPos().toPoint());
    // Repaints on every move, not only while dragging.
    update();
}

void DDetector::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button's release ends the band it started.
    if (event->button() != Qt::LeftButton || !selecting)
        return;
    selectionRect.setBottomRight(event->localPos().toPoint());
    // Normalized, so left is at most right even when the drag went leftwards.
    selectionRect = selectionRect.normalized();
    selecting = false;
    selectionVisible = false;
    // The selection was emptied by the press, so this adds only markers inside the band.
    if (markersVisible())
        selectMarkersInBand();
    update();
}

void DDetector::selectMarkersInBand()
{
    // Only the horizontal extent counts: markers are full-height lines.
    const float spp = samplesPerPixel();
    // Ascending indices keep selectedMarkers sorted for isSelected's binary search.
    for (int i = 0; i < markers.size(); ++i) {
        const int x = markerColumn(markers[i], spp);
        if (x >= selectionRect.left() && x <= selectionRect.right())
            selectedMarkers.append(i);
    }
}

void DDetector::keyPressEvent(QKeyEvent *event)
{
    // Delete acts only when something is selected, and the event still goes to the base class.
    if (event->key() == Qt::Key_Delete && !selectedMarkers.isEmpty())
        removeSelectedMarkers();
    QWidget::keyPressEvent(event);
}

void DDetector::removeSelectedMarkers()
{
    QVector<quint64> positions;
    MarkerList kept;
    for (int i = 0; i < markers.size(); ++i) {
        if (isSelected(i))
            positions.append(static_cast<quint64>(static_cast<qint64>(markers[i].position)));
        else
            kept.append(markers[i]);
    }
    // The shown list drops the markers at once. The selection is cleared because its indices would
    // now point at shifted entries.
    markers = kept;
    selectedMarkers.clear();
    // The owner receives the positions of every removed marker, in the markers' order.
    emit markersToRemove(positions);
    update();
}

void DDetector::enterEvent(QEvent *)
{
    // There is no repaint here; the next mouse event repaints.
    mouseInside = true;
}

void DDetector::leaveEvent(QEvent *)
{
    mouseInside = false;
    // The repaint hides the rubber band, which is drawn only while the pointer is inside.
    update();
}

void DDetector::setDensityPalette(const QVector<QRgb> &_palette)
{
    densityPalette = _palette;
    // The counts of the picture are kept: only their colours change.
    if (block && !block->isEmpty() && !plotImage.isNull() && !densityCounts.isEmpty()) {
        paintDensity(densityCounts, plotImage, densityPalette);
        plotPixmap = QPixmap::fromImage(plotImage);
    }
    update();
}
