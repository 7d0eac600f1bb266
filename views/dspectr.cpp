/*
 * Shows one block's spectrum as a column plot, with a bar across the top marking the visible part
 * of the file and a strip down the right edge. Drawing runs through off-screen images:
 * drawBackground fills the background and grid, renderSpectrum draws the curve's columns into
 * plotImage over that background, and paintEvent only copies the finished pictures to the widget,
 * so the background must be drawn before the spectrum. The summary of the frame data is reused
 * until summaryStale is set by a new block, window size, mode, log setting or spectrum change. A
 * right click opens the mode menu; Alt with the left button measures level and frequency from a
 * press point.
 */
#include "dspectr.h"

#include "picturesize.h"
#include "scanlinefill.h"
#include "sonopointer.h"
#include "spectrumimage.h"

#include <QAction>
#include <QActionGroup>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Builds the right-click menu with three checkable modes in an exclusive group, so checking one
// unchecks the others; Current starts checked to match the initial mode.
DSpectr::DSpectr(QWidget *parent) : DPlot(parent)
{
    modeMenu = new QMenu(tr("Spectrum"), this);
    actionCurrent = addModeAction(tr("Current"), SpectrumMode::Current);
    actionMean = addModeAction(tr("Mean"), SpectrumMode::Mean);
    actionPeak = addModeAction(tr("Peak"), SpectrumMode::Peak);
    actionCurrent->setChecked(true);
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (QAction *action : {actionCurrent, actionMean, actionPeak}) {
        group->addAction(action);
        modeMenu->addAction(action);
    }
}

// Each action carries its mode as an int in its data, which modeChange reads back from the sender
// to choose the mode.
QAction *DSpectr::addModeAction(const QString &text, SpectrumMode value)
{
    auto *action = new QAction(text, this);
    action->setCheckable(true);
    action->setData(int(value));
    connect(action, &QAction::triggered, this, &DSpectr::modeChange);
    return action;
}

// ---- data and settings

namespace {

// Adapts summarizeSpectrum to the product maker's signature, taking the window size and mode from
// the order the product was requested with.
void makeSummary(const BlockFrames &frames, const SpectrumOrder &order, SpectrumSummary &made)
{
    summarizeSpectrum(frames.frameData, order.windowSize, order.mode, made);
}

}  // namespace

void DSpectr::declareProducts(BlockProducts &_products)
{
    // The order is read from the current windowSize and mode each time the lambda runs, so a
    // product is made for whatever the view shows at that moment.
    summaryProduct.declare(
        _products, [this]() { return std::optional<SpectrumOrder>(SpectrumOrder{windowSize, mode}); }, &makeSummary,
        true);
}

// Only pointers are kept, so the block and frame data must stay alive while this view uses them or
// be replaced by another setBlock call; the strip is cleared to the background colour.
void DSpectr::setBlock(const SampleBlock *_block, const QVector<float> *_frameData, int _sampleRate)
{
    block = _block;
    frameData = _frameData;
    sampleRate = _sampleRate;
    summaryStale = true;
    drawBackground();
    drawSpectrum();
    fillImage(stripImage, backgroundColor_.rgb());
    update();
}

// These counts feed only the block bar, so the spectrum is not drawn again.
void DSpectr::scrollXSetZoomParams(qulonglong _allSmplCount, qulonglong _visibleSmplCount, qulonglong _numFirstSmpl)
{
    allSmplCount = _allSmplCount;
    visibleSmplCount = _visibleSmplCount;
    numFirstSmpl = _numFirstSmpl;
    drawBlockBar();
}

void DSpectr::gridChanged()
{
    drawBackground();
    drawSpectrum();
    update();
}

void DSpectr::zoomChange(int _zoomMode)
{
    // A repeated mode is ignored; otherwise the grid and the bin scale change with it, so the
    // background, spectrum and bar are all drawn again.
    if (_zoomMode == zoomMode)
        return;
    zoomMode = _zoomMode;
    drawBackground();
    drawSpectrum();
    drawBlockBar();
    update();
}

void DSpectr::redraw()
{
    drawSpectrum();
    update();
}

void DSpectr::slotWSNumber(qlonglong _wsNum)
{
    // The clamp needs the block length; without a block there is no frame to choose.
    if (block == nullptr)
        return;
    // A frame before the block is pulled up to 0 and one beyond it down to the block's size.
    cursorSample = std::clamp<qlonglong>(_wsNum, 0, block->size());
    redraw();
}

void DSpectr::slotFFT_ws_set(int _new_ws)
{
    windowSize = _new_ws;
    summaryStale = true;
    // In zoom mode 0 the grid lines sit at fractions of the window size, so the background has to
    // follow the new size before the spectrum is drawn over it.
    drawBackground();
    redraw();
}

void DSpectr::slotFFT_log_set(int _new_log)
{
    logMode = _new_log != 0;
    summaryStale = true;
    redraw();
}

void DSpectr::setLogMode(bool _value)
{
    logMode = _value;
    summaryStale = true;
    redraw();
}

void DSpectr::slotPow_set(int _new_pow)
{
    // Only the frequency mapping divides by powFactor, so the summary stays valid and is not
    // marked stale.
    powFactor = _new_pow;
    redraw();
}

void DSpectr::slotFFT_win_set(int)
{
    // The window choice itself is not stored here; the call only forces the summary to be made
    // again.
    summaryStale = true;
    redraw();
}

void DSpectr::slotSpectrChanged()
{
    summaryStale = true;
    redraw();
}

void DSpectr::modeChange()
{
    // Only a QAction sending the signal picks a mode; choosing the mode already shown does
    // nothing.
    const auto *action = qobject_cast<const QAction *>(sender());
    if (action == nullptr || action->data().toInt() == int(mode))
        return;
    mode = SpectrumMode(action->data().toInt());
    summaryStale = true;
    redraw();
}

// ---- off-screen pictures

void DSpectr::drawBackground()
{
    // No image exists before the first resize, so there is nothing to draw on.
    if (backgroundImage.isNull())
        return;
    fillImage(backgroundImage, backgroundColor_.rgb());
    if (showGrid) {
        QPainter painter(&backgroundImage);
        painter.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
        const int W = backgroundImage.width();
        const int H = backgroundImage.height();
        // In zoom mode 0 column j is bin j, so the grid spans only the first windowSize columns:
        // windowSize 512 gives vertical lines at 128, 256, 384 and 512 and horizontal lines ending
        // at 512. Otherwise the lines divide the full width into quarters.
        const int right = zoomMode != 0 ? W : windowSize;
        if (zoomMode != 0) {
            for (int x : {W / 2, W / 4, int(0.75 * W)})
                painter.drawLine(x, 0, x, H);
        } else {
            for (int x : {windowSize / 2, windowSize / 4, int(0.75 * windowSize), windowSize})
                painter.drawLine(x, 0, x, H);
        }
        for (int y : {H / 2, H / 4, int(0.75 * H)})
            painter.drawLine(0, y, right, y);
    }
    // The pixmap shows the bare background until renderSpectrum replaces it, which covers the case
    // with no block to draw.
    plotPixmap = QPixmap::fromImage(backgroundImage);
}

void DSpectr::drawSpectrum()
{
    renderSpectrum();
    // The axes depend on range and binScale, both set by the render, so listeners are told after
    // every render.
    emit sigAxesChanged();
}

void DSpectr::renderSpectrum()
{
    // Cleared first so that any early return leaves curveValueAt with no curve.
    curve = nullptr;
    if (!hasBlock() || plotImage.isNull())
        return;
    if (summaryStale) {
        // Made with the block when it is still of this frame data, window size and mode; a copy
        // shares its values.
        if (const SpectrumSummary *made = summaryProduct.peek(SpectrumOrder{windowSize, mode}))
            summary = *made;
        else
            summarizeSpectrum(*frameData, windowSize, mode, summary);
        summaryStale = false;
    }
    const int plotHeight = plotImage.height();
    // range maps values to rows of this height; when it is not valid no values are taken and no
    // lines are made.
    range = spectrumRange(summary, logMode, plotHeight);
    binScale = spectrumBinScale(plotImage.width(), windowSize, zoomMode);
    linesBuffer.clear();
    // The returned pointer points into summary or into spectrumValuesBuffer, both members, so
    // curve stays usable until the next render.
    const QVector<float> *values =
        range.valid ? spectrumCurveValues(summary, *frameData, windowSize, cursorSample, spectrumValuesBuffer) : nullptr;
    if (values != nullptr)
        spectrumLines(*values, range, binScale, zoomMode, plotHeight, linesBuffer);
    curve = values;
    renderSpectrumColumns(plotImage, backgroundImage, linesBuffer, chartColor_.rgb(), columnTopsBuffer);
    plotPixmap = QPixmap::fromImage(plotImage);
}

void DSpectr::drawBlockBar()
{
    if (barImage.isNull())
        return;
    // The whole bar gets barColor, then the rectangle blockBarMark derives from the three sample
    // counts is painted in barMarkColor.
    fillImage(barImage, barColor.rgb());
    fillRect(barImage, blockBarMark(barImage.width(), barImage.height(), allSmplCount, visibleSmplCount, numFirstSmpl),
             barMarkColor.rgb());
}

// ---- axes

PlotAxis DSpectr::axis(Qt::Orientation orientation) const
{
    PlotAxis axis;
    // Without data, a sample rate or a window size the axis stays invalid.
    if (!hasBlock() || sampleRate <= 0 || windowSize <= 0)
        return axis;
    if (orientation == Qt::Horizontal) {
        axis.quantity = RulerQuantity::Frequency;
        axis.start = frequencyAt(0);
        // The frequency span is the sample rate divided by powFactor, a zero factor counting as 1:
        // 48000 with powFactor 2 spans 24000 across windowSize × binScale pixels.
        axis.end = axis.start + double(sampleRate) / (powFactor != 0 ? powFactor : 1);
        axis.length = windowSize * binScale;
        axis.valid = axis.length > 0;
        return axis;
    }
    // The level read-out's mapping: row y of the widget reads (plotHeight − y) / levelScale
    // above the floor.
    if (!range.valid || !(range.levelScale > 0.0))
        return axis;
    const int plotHeight = plotImage.height();
    axis.quantity = logMode ? RulerQuantity::Decibel : RulerQuantity::Linear;
    // With levelScale 2, a height of 200 and a floor of −100 dB, the top reads 200 / 2 − 100 = 0
    // dB and the bottom −100 dB; in linear mode the bottom is 0.
    axis.start = plotHeight / range.levelScale + (logMode ? range.levelFloor : 0.0);
    axis.end = logMode ? double(range.levelFloor) : 0.0;
    axis.length = plotHeight;
    axis.valid = plotHeight > 0;
    return axis;
}

// ---- pointer

std::optional<float> DSpectr::curveValueAt(double x) const
{
    if (curve == nullptr || !hasBlock())
        return std::nullopt;
    // A column outside the curve yields a negative bin and no value.
    const int bin = spectrumBinAt(x, binScale, curve->size());
    if (bin < 0)
        return std::nullopt;
    return curve->at(bin);
}

double DSpectr::levelAt(int y) const
{
    return spectrumLevelAt(y, plotImage.height(), range, logMode);
}

double DSpectr::frequencyAt(int x) const
{
    return spectrumFrequencyAt(x, binScale, windowSize, sampleRate, powFactor);
}

void DSpectr::mousePressEvent(QMouseEvent *event)
{
    if (block == nullptr)
        return;
    const QPoint position = event->localPos().toPoint();
    if (event->button() == Qt::LeftButton) {
        leftPressed = true;
        // The press's own modifiers: Alt pressed after the last move still measures from here.
        altHeld = event->modifiers() & Qt::AltModifier;
        // Measuring starts only inside the plot; anchor and pointer coincide, so the difference is
        // reported as zero.
        if (plotRect.contains(position) && altHeld) {
            anchorPoint = pointerPoint = position;
            emit sigAltPosChanged(levelAt(position.y()), truncToInt(frequencyAt(position.x())));
            emit sigAltDPosChanged(0.0, 0);
        }
    } else if (event->button() == Qt::RightButton) {
        // exec blocks until the menu closes; a mode chosen there arrives through modeChange.
        modeMenu->exec(event->globalPos());
    }
    update();
}

void DSpectr::mouseMoveEvent(QMouseEvent *event)
{
    // Taken from each move, so letting go of Alt hides the cross on the next paint even with the
    // button still down.
    altHeld = event->modifiers() & Qt::AltModifier;
    if (leftPressed && altHeld) {
        pointerPoint = event->localPos().toPoint();
        emit sigAltPosChanged(levelAt(pointerPoint.y()), truncToInt(frequencyAt(pointerPoint.x())));
        // The level difference is unsigned; the frequency span comes from the two columns through
        // spectrumFrequencySpan and is truncated to an int.
        emit sigAltDPosChanged(std::abs(levelAt(anchorPoint.y()) - levelAt(pointerPoint.y())),
                               truncToInt(spectrumFrequencySpan(anchorPoint.x(), pointerPoint.x(), binScale,
                                                                windowSize, sampleRate)));
    }
    update();
}

void DSpectr::mouseReleaseEvent(QMouseEvent *)
{
    // Ends the measurement; paintEvent stops drawing the cross once altHeld is false.
    altHeld = false;
    leftPressed = false;
}

void DSpectr::enterEvent(QEvent *) {}

void DSpectr::leaveEvent(QEvent *)
{
    update();
}

void DSpectr::resizeEvent(QResizeEvent *event)
{
    const int w = width();
    const int h = height();
    // A 400 × 300 widget with barHeight 6 and stripWidth 20 gives the bar rows 0–5 across the full
    // width, a 380 × 294 plot from row 6, and the strip in columns 380–399 over the full height.
    barRect = QRect(QPoint(0, 0), QPoint(w - 1, barHeight - 1));
    plotRect = QRect(QPoint(0, barHeight), QPoint(w - stripWidth - 1, h - 1));
    stripRect = QRect(QPoint(w - stripWidth, 0), QPoint(w - 1, h - 1));
    // The images are remade before any drawing, since every draw method writes into them and skips
    // null ones.
    makeImages(plotRect.size(), plotRect.size());
    stripImage = QImage(cappedPictureSize(stripRect.size()), QImage::Format_ARGB32);
    barImage = QImage(cappedPictureSize(barRect.size()), QImage::Format_ARGB32);
    drawBackground();
    fillImage(stripImage, backgroundColor_.rgb());
    drawSpectrum();
    drawBlockBar();
    QWidget::resizeEvent(event);
}

// ---- paint

void DSpectr::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Each picture is copied only when the exposed area touches it.
    if (event->rect().intersects(plotRect))
        painter.drawPixmap(plotRect.topLeft(), plotPixmap);
    if (event->rect().intersects(stripRect))
        painter.drawImage(stripRect.topLeft(), stripImage);
    if (event->rect().intersects(barRect))
        painter.drawImage(barRect.topLeft(), barImage);
    // The measuring cross is drawn only while Alt is held: lines through the anchor, and a second
    // pair through the pointer once it has moved away.
    if (!altHeld)
        return;
    painter.setPen(QPen(Qt::yellow, 1, Qt::DotLine));
    const int plotWidth = plotImage.width();
    const int plotHeight = plotImage.height();
    painter.drawLine(0, anchorPoint.y(), plotWidth, anchorPoint.y());
    painter.drawLine(anchorPoint.x(), 0, anchorPoint.x(), plotHeight);
    if (pointerPoint != anchorPoint) {
        painter.drawLine(0, pointerPoint.y(), plotWidth, pointerPoint.y());
        painter.drawLine(pointerPoint.x(), 0, pointerPoint.x(), plotHeight);
    }
}
