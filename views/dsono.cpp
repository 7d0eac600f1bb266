/*
 * Draws a sonogram of a sample block and a narrow strip beside it that shows and drags the
 * scrolled position. setBlock and each spectral setting from the context menu run one chain:
 * computeFrameData (through the front end's FrameComputer when one is set), then
 * deriveBrightLevels to turn frame data into one-byte palette positions, then drawSonogram into
 * the plot image. Where the row count can change, drawStrip also runs, and where the axes change,
 * sigAxesChanged goes out for the rulers. Levels come from a declared block product made under an
 * equal SonoLevelOrder, or else straight from derivePaletteLevels. paintEvent copies the cached
 * pixmap and strip, then draws the cursor, grid, markers, outline, crosshairs and highlight over
 * them.
 */
#include "dsono.h"

#include "autocontrast.h"
#include "frameengine.h"
#include "kindcolours.h"
#include "picturesize.h"
#include "scanlinefill.h"
#include "visibletext.h"

#include <QActionGroup>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <algorithm>
#include <cmath>
#include <cstdlib>

DSono::DSono(QWidget *parent) : DPlot(parent)
{
    // The palette must exist before anything calls drawSonogram; here it comes from the default
    // map and colours.
    rebuildPalette();
    update();
    // The menu ticks each choice from the members' current values, which are still their defaults
    // here.
    buildContextMenu();
    // Each Up or Down press moves the cursor by one window of windowSize samples.
    auto *up = new QShortcut(QKeySequence(Qt::Key_Up), this);
    connect(up, &QShortcut::activated, this, &DSono::slotMoveUp);
    auto *down = new QShortcut(QKeySequence(Qt::Key_Down), this);
    connect(down, &QShortcut::activated, this, &DSono::slotMoveDown);
}

// ---- context menu

QMenu *DSono::addChoiceMenu(const QString &title, const QList<QPair<QString, int>> &choices, int current,
                            void (DSono::*slot)())
{
    // Every choice becomes a checkable action that carries its int value as data. The exclusive
    // group keeps one choice ticked, and all actions of a submenu share one slot, which reads the
    // value back through actionData.
    QMenu *submenu = contextMenu->addMenu(title);
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (const auto &choice : choices) {
        QAction *action = submenu->addAction(choice.first);
        action->setData(choice.second);
        action->setCheckable(true);
        // Only the choice equal to current starts ticked; when none matches, none is ticked.
        action->setChecked(choice.second == current);
        group->addAction(action);
        connect(action, &QAction::triggered, this, slot);
    }
    return submenu;
}

void DSono::buildContextMenu()
{
    contextMenu = new QMenu(tr("Sonogramma"), this);
    // The values are window lengths in samples, which fftSizeChange stores as windowSize.
    addChoiceMenu(tr("FFT"),
                  {{tr("128"), 128}, {tr("256"), 256}, {tr("512"), 512}, {tr("1024"), 1024}, {tr("2048"), 2048}},
                  windowSize, &DSono::fftSizeChange);
    // fftWinChange casts these ints to WindowKind and compares them with int(windowKind), so each
    // must be the enum value of the named window.
    addChoiceMenu(tr("Win"),
                  {{tr("None"), 0}, {tr("Hamming"), 1}, {tr("Hann"), 2}, {tr("Barlett"), 3}, {tr("Blackman"), 4}},
                  int(windowKind), &DSono::fftWinChange);
    // The factor divides the band the horizontal axis spans: its end is start plus sampleRate /
    // powFactor.
    addChoiceMenu(tr("Pow"), {{tr("1"), 1}, {tr("2"), 2}, {tr("4"), 4}, {tr("8"), 8}}, powFactor, &DSono::powChange);

    QAction *log = contextMenu->addAction(tr("Log"));
    log->setCheckable(true);
    log->setChecked(logMode);
    connect(log, &QAction::triggered, this, &DSono::slotFFTLogEnabled);
    QAction *gamma = contextMenu->addAction(tr("Gamma"));
    gamma->setCheckable(true);
    gamma->setChecked(gammaEnabled);
    connect(gamma, &QAction::triggered, this, &DSono::slotGammaCorrectionEnabled);
    // The action is kept so that setAutoContrast can keep the tick in step when it is called from
    // code.
    actionAutoContrast = contextMenu->addAction(tr("Auto contrast"));
    actionAutoContrast->setCheckable(true);
    actionAutoContrast->setChecked(autoContrastOn);
    connect(actionAutoContrast, &QAction::triggered, this, &DSono::setAutoContrast);
}

// The data of the menu action that sent the current signal, or -1 when no action sent it.
int DSono::actionData() const
{
    // sender() is null when a slot is called directly. The -1 then makes fftSizeChange,
    // fftWinChange and powChange return without a change.
    const auto *action = qobject_cast<const QAction *>(sender());
    return action ? action->data().toInt() : -1;
}

namespace {

// The product maker for one block. made.range starts as the ordered range, and made stays false
// for empty frame data, so deriveBrightLevels falls back to deriving the levels itself.
void makeLevels(const BlockFrames &frames, const SonoLevelOrder &order, SonoLevels &made)
{
    made.made = !frames.frameData.isEmpty();
    made.range = order.range;
    derivePaletteLevels(frames.frameData, order.choice, made.range, made.levels);
}

}  // namespace

// ---- block and settings

void DSono::setBlock(const SampleBlock *_block, QVector<float> *_frameData, int _sampleRate)
{
    block = _block;
    frameData = _frameData;
    sampleRate = _sampleRate;
    // Measuring cursors and the highlight are block-sample positions, so they mean nothing in a
    // new block.
    measureAnchor = measurePointer = -1;
    highlightCount = 0;
    // Order matters here. The background comes first because renderSonogram draws over it, frame
    // data comes before levels and levels before the picture, and drawStrip recounts rowCount from
    // the new block.
    drawBackground();
    computeFrameData();
    drawSonogram();
    drawStrip();
    update();
    emit sigAxesChanged();
}

void DSono::declareProducts(BlockProducts &_products)
{
    // The order lambda reads the level choice and range in force at the time the product is made.
    levelProduct.declare(
        _products, [this]() { return std::optional<SonoLevelOrder>(SonoLevelOrder{levelChoice(), levelRange}); },
        &makeLevels, true);
}

void DSono::computeFrameData()
{
    // With no block, an empty block or no frame vector, nothing is computed and the levels stay as
    // they were.
    if (!hasBlock() || frameData == nullptr)
        return;
    // With a front-end computer, the frame data is computed there under frameSettings(); otherwise
    // the free function fills *frameData from the block here.
    if (frameComputer)
        frameComputer(frameSettings());
    else
        ::computeFrameData(*block, *frameData, frameSettings());
    // This goes out before the levels are derived, so a receiver sees the new frame data with the
    // old levels.
    emit sigSpectrChanged();
    deriveBrightLevels();
}

// Measures a range unless brightness is locked and a range is already known. A lock set before any
// block therefore still measures on the first block, and later locked blocks reuse levelRange.
LevelChoice DSono::levelChoice() const
{
    // Locked levels need a measured range; the first block provides it whatever the lock says.
    return sonoLevelChoice(brightLevel, autoContrastOn, !lockBrightness || !levelRangeKnown);
}

void DSono::deriveBrightLevels()
{
    const LevelChoice choice = levelChoice();
    // SonoLevelOrder::operator== ignores the range when the choice measures, because measuring
    // replaces it; an unmeasured order must carry the same range to match.
    SonoLevels *made = levelProduct.take(SonoLevelOrder{choice, levelRange});
    if (made && made->made) {
        levelRange = made->range;
        // Swapping takes over the product's buffer without a copy and hands it the old one.
        levels.swap(made->levels);
        // A measured product fixes the range for later locked blocks, just as deriveLevels does.
        if (choice.measure)
            levelRangeKnown = true;
        return;
    }
    // No product was made under this order, so the levels are derived here from the frame data.
    deriveLevels(choice.lo, choice.hi, choice.measure);
}

// The direct path, used when no product matches and when slotLockBrightness unlocks.
// levelRangeKnown becomes true only when derivePaletteLevels returns true.
void DSono::deriveLevels(float lo, float hi, bool measure)
{
    // Straight from the frame data to palette positions; a new block of the same length reuses
    // the storage.
    if (derivePaletteLevels(*frameData, LevelChoice{lo, hi, measure, autoContrastOn}, levelRange, levels))
        levelRangeKnown = true;
}

void DSono::relevel()
{
    // The levels come from the frame data, so there is nothing to redo before it exists.
    if (!hasBlock() || frameData == nullptr || frameData->isEmpty())
        return;
    deriveBrightLevels();
    drawSonogram();
    update();
}

void DSono::setAutoContrast(bool on)
{
    // setChecked emits toggled, not triggered, so this does not come back in through the menu
    // connection.
    if (actionAutoContrast->isChecked() != on)
        actionAutoContrast->setChecked(on);
    if (on == autoContrastOn)
        return;
    autoContrastOn = on;
    // A locked range belongs to the mapping it was measured for.
    levelRangeKnown = false;
    relevel();
    // Emitted only on a real change, because the equal case returned earlier.
    emit sigAutoContrastChanged(on);
}

void DSono::fftSizeChange()
{
    const int data = actionData();
    // An unchanged value skips the transform.
    if (data < 0 || data == windowSize)
        return;
    windowSize = data;
    computeFrameData();
    drawSonogram();
    // A new window length changes the row count (block size / windowSize), so the strip and both
    // axes are redone.
    drawStrip();
    update();
    emit sigFFT_ws_changed(data);
    emit sigAxesChanged();
}

void DSono::fftWinChange()
{
    const int data = actionData();
    if (data < 0 || data == int(windowKind))
        return;
    // The window kind changes neither the row count nor the axes, so there is no drawStrip and no
    // sigAxesChanged.
    windowKind = WindowKind(data);
    computeFrameData();
    drawSonogram();
    update();
    emit sigFFT_win_changed(data);
}

void DSono::powChange()
{
    const int data = actionData();
    if (data < 0 || data == powFactor)
        return;
    powFactor = data;
    // Unlike the other setting slots, this signal goes out before the recompute, so receivers
    // still see the old frame data.
    emit sigFFT_pow_changed(powFactor);
    computeFrameData();
    drawSonogram();
    update();
    // The frequency axis ends at start + sampleRate / powFactor, so the rulers must be redrawn.
    emit sigAxesChanged();
}

void DSono::slotFFTLogEnabled(bool value)
{
    logMode = value;
    // This recomputes even when the value is unchanged.
    computeFrameData();
    drawSonogram();
    emit sigFFT_log_changed(logMode ? 1 : 0);
    update();
}

void DSono::slotSonoSetBrightLevel(int value)
{
    // Takes effect with the next computation of the frame data; the picture stays as it is.
    brightLevel = value;
    drawSonogram();
    update();
}

void DSono::slotLockBrightness(bool locked)
{
    // Locking keeps the present levels and range. Unlocking measures the range again at once from
    // the present frame data.
    lockBrightness = locked;
    if (locked || block == nullptr || frameData == nullptr)
        return;
    if (autoContrastOn)
        deriveLevels(0.0f, 255.0f, true);
    else
        deriveLevels(100.0f, 355.0f, true);
    drawSonogram();
    update();
}

void DSono::slotGammaCorrectionEnabled(bool value)
{
    gammaEnabled = value;
    // Gamma touches only the palette, so no transform or level derivation is needed.
    rebuildPalette();
    drawSonogram();
    update();
}

void DSono::colorsChanged()
{
    rebuildPalette();
    drawSonogram();
    update();
}

void DSono::setColourMap(ColourMap map)
{
    if (map == colourMapShown)
        return;
    colourMapShown = map;
    rebuildPalette();
    drawSonogram();
    update();
}

void DSono::rebuildPalette()
{
    // The palette depends on the map and both colours, which is why colorsChanged rebuilds it.
    palette = colourMapPalette(colourMapShown, backgroundColor_, chartColor_);
    if (gammaEnabled)
        applyGamma(palette);
}

void DSono::zoomChange(int _zoomMode)
{
    if (_zoomMode == zoomMode)
        return;
    // Zoom changes the horizontal pixel mapping, so the picture and the rulers are both redone.
    zoomMode = _zoomMode;
    drawBackground();
    drawSonogram();
    update();
    emit sigAxesChanged();
}

void DSono::setMarkers(MarkerList _markers)
{
    markers = std::move(_markers);
    // Once set, markersShown stays true even for an empty list; paintEvent checks for emptiness.
    markersShown = true;
    update();
}

void DSono::slotMoveUp()
{
    if (!hasBlock() || cursorSample + windowSize > block->size())
        return;
    // Stops at sample 0. For example, a cursor at 300 with W 512 moves to 0.
    cursorSample = std::max<qint64>(0, cursorSample - windowSize);
    emit sigPosY_changed(cursorSample);
    update();
}

void DSono::slotMoveDown()
{
    if (!hasBlock())
        return;
    cursorSample += windowSize;
    emit sigPosY_changed(cursorSample);
    update();
}

// ---- off-screen pictures

void DSono::drawBackground()
{
    showPlainBackground();
}

void DSono::drawSonogram()
{
    // plotImage is null before the first resize.
    if (!hasBlock() || plotImage.isNull())
        return;
    renderSonogram(plotImage, backgroundImage, levels, SonogramLayout{windowSize, firstRow, zoomMode}, palette);
    // paintEvent copies plotPixmap, not plotImage, so each redraw of plotImage must be followed by
    // this.
    plotPixmap = QPixmap::fromImage(plotImage);
}

void DSono::drawStrip()
{
    // The strip image is null before the first resize.
    if (stripImage.isNull())
        return;
    if (!hasBlock()) {
        fillImage(stripImage, backgroundColor_.rgb());
        return;
    }
    fillImage(stripImage, QColor(Qt::gray).rgb());
    // Integer division drops a partial last frame. For example, 10000 samples with W 512 give 19
    // rows.
    rowCount = block->size() / windowSize;
    // The darker box marks the part of the rows that is scrolled into view, out of rowCount.
    fillRect(stripImage, stripBox(stripImage.width(), stripImage.height(), rowCount, firstRow),
             QColor(Qt::darkGray).rgb());
}

// ---- pointer

SonoAxes DSono::axes() const
{
    return SonoAxes{windowSize, plotImage.width(), sampleRate, powFactor, zoomMode};
}

void DSono::mousePressEvent(QMouseEvent *event)
{
    // Without a block every press is ignored, including the right-click menu.
    if (block == nullptr)
        return;
    const QPoint position = event->localPos().toPoint();
    if (event->button() == Qt::LeftButton) {
        leftPressed = true;
        // The press's own modifiers: Alt pressed after the last move still measures from here.
        altHeld = event->modifiers() & Qt::AltModifier;
        if (plotRect.contains(position)) {
            if (altHeld) {
                anchorPoint = pointerPoint = position;
                const int row = std::clamp(position.y(), 0, plotImage.height());
                // Both cursors start on the pressed row, so measuredSpan reports nothing until the
                // pointer reaches another row.
                measureAnchor = measurePointer = sonoSampleAtRow(firstRow, row, windowSize);
                emit sigAltPosChanged(clampToInt(sonoSampleAtRow(firstRow, row, windowSize)),
                                      truncToInt(sonoFrequencyAt(axes(), position.x())));
            } else if (event->modifiers() & Qt::ControlModifier) {
                emit sigPosXChanged(truncToInt(sonoFrequencyAt(axes(), position.x())));
            } else {
                // Per the time axis, row y is the frame that starts at (firstRow + y)·W. For
                // example, firstRow 10, y 5 and W 512 give sample 7680.
                cursorSample = sonoSampleAtRow(firstRow, position.y(), windowSize);
                emit sigPosY_changed(cursorSample);
            }
        }
        // plotRect and stripRect do not overlap, so a press either starts a drag or acts on the
        // plot, never both.
        if (stripRect.contains(position)) {
            dragPoint = position;
            stripDragging = true;
        }
    } else if (event->button() == Qt::RightButton) {
        // exec blocks until the menu closes.
        contextMenu->exec(event->globalPos());
    }
    update();
}

// Scrolls so that frame `row` is on top; rows at or above the first frame stop there.
void DSono::scrollStripTo(const QPoint &position, qint64 row)
{
    // Only a positive row moves dragPoint, so later moves measure from the last accepted position.
    // A drag above the first frame pins firstRow at 0.
    if (row > 0) {
        firstRow = row;
        dragPoint = position;
    } else {
        firstRow = 0;
    }
    drawStrip();
    drawSonogram();
    emit sigAxesChanged();
}

void DSono::mouseMoveEvent(QMouseEvent *event)
{
    if (block == nullptr)
        return;
    const QPoint position = event->localPos().toPoint();
    altHeld = event->modifiers() & Qt::AltModifier;
    if (stripDragging) {
        if (rowCount != 0) {
            // The strip stands for all frames. For example, a 400 px strip over 1000 frames is 0.4
            // px per frame, so a 20 px drag moves 50 rows.
            const float pixelsPerFrame = float(stripImage.height()) / float(rowCount);
            const float row = std::trunc(float(position.y() - dragPoint.y()) / pixelsPerFrame + float(firstRow));
            // A float beyond any frame count is cut before it becomes an integer.
            scrollStripTo(position, qint64(std::clamp(row, -1.0f, 1e15f)));
        }
    } else if (leftPressed) {
        if (altHeld) {
            pointerPoint = position;
            const int row = std::clamp(position.y(), 0, plotImage.height());
            // The pointer cursor moves only while a measurement begun by a press in this block
            // exists.
            if (measureAnchor >= 0)
                measurePointer = sonoSampleAtRow(firstRow, row, windowSize);
            emit sigAltPosChanged(clampToInt(sonoSampleAtRow(firstRow, row, windowSize)),
                                  truncToInt(sonoFrequencyAt(axes(), position.x())));
            // Rows are the pixel distance between the two crosshair rows, sent as samples. For
            // example, 12 rows × 512 = 6144.
            const qint64 rows = std::abs(anchorPoint.y() - pointerPoint.y());
            emit sigAltDPosChanged(clampToInt(rows * windowSize),
                                   truncToInt(sonoFrequencySpan(axes(), anchorPoint.x(), pointerPoint.x())));
        } else {
            cursorSample = sonoSampleAtRow(firstRow, position.y(), windowSize);
            emit sigPosY_changed(cursorSample);
        }
    }
    update();
}

void DSono::mouseReleaseEvent(QMouseEvent *event)
{
    leftPressed = false;
    altHeld = false;
    if (stripDragging) {
        const QPoint position = event->localPos().toPoint();
        stripDragging = false;
        scrollStripTo(position, firstRow + (position.y() - dragPoint.y()));
    }
}

void DSono::enterEvent(QEvent *) {}

void DSono::leaveEvent(QEvent *)
{
    // Repaints on leave so the overlays are redrawn from the current state.
    update();
}

void DSono::resizeEvent(QResizeEvent *event)
{
    const int w = width();
    const int h = height();
    // The plot takes the left part and the strip the right stripWidth pixels. For example, with w
    // 600 the plot covers x 0..579 and the strip 580..599.
    plotRect = QRect(QPoint(0, 0), QPoint(w - stripWidth - 1, h - 1));
    stripRect = QRect(QPoint(w - stripWidth, 0), QPoint(w - 1, h - 1));
    // makeImages drops the old content, so every picture is redrawn below.
    makeImages(QSize(w - stripWidth, h), QSize(w - stripWidth, h));
    stripImage = QImage(cappedPictureSize(QSize(stripWidth, h)), QImage::Format_ARGB32);
    drawBackground();
    drawSonogram();
    drawStrip();
    QWidget::resizeEvent(event);
    emit sigAxesChanged();
}

PlotAxis DSono::axis(Qt::Orientation orientation) const
{
    PlotAxis axis;
    // Without a rate or window there is no scale, and the axis stays invalid.
    if (sampleRate <= 0 || windowSize <= 0)
        return axis;
    axis.valid = true;
    if (orientation == Qt::Horizontal) {
        // The read-out's mapping: pixels 0 .. W (zoom off) or 0 .. Wp span the band.
        const SonoAxes a = axes();
        axis.quantity = RulerQuantity::Frequency;
        axis.start = sonoFrequencyAt(a, 0);
        axis.length = zoomMode == 0 ? windowSize : plotImage.width();
        // For example, a rate of 48000 with Pow 2 spans 24000 Hz from the start.
        axis.end = axis.start + double(sampleRate) / (powFactor != 0 ? powFactor : 1);
        axis.valid = axis.length > 0;
        return axis;
    }
    // Row y shows the frame that starts at sample (firstRow + y)·W.
    axis.quantity = RulerQuantity::Time;
    axis.length = plotImage.height();
    // For example, firstRow 100 with W 512 at 48000 samples/s starts at about 1.067 s.
    axis.start = double(firstRow) * windowSize / sampleRate;
    axis.end = double(firstRow + plotImage.height()) * windowSize / sampleRate;
    // Rows below the block's last frame show nothing, so no tick reads a time past its end.
    const qint64 frames = hasBlock() ? block->size() / windowSize : 0;
    // For example, 19 frames with firstRow 5 leave an extent of 14 rows.
    axis.extent = double(std::max<qint64>(0, frames - firstRow));
    axis.valid = axis.length > 0;
    return axis;
}

// ---- paint

void DSono::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the parts that the dirty rectangle touches are copied.
    if (event->rect().intersects(plotRect))
        painter.drawPixmap(plotRect.topLeft(), plotPixmap);
    if (event->rect().intersects(stripRect))
        painter.drawImage(stripRect.topLeft(), stripImage);

    QPen pen(Qt::red, 1, Qt::DotLine);
    painter.setPen(pen);
    // The pixel row of the cursor's frame. For example, sample 7680 with W 512 and firstRow 10
    // lands on row 5.
    const int cursorY = clampToInt(cursorSample / windowSize - firstRow);
    painter.drawLine(0, cursorY, plotImage.width(), cursorY);
    if (showGrid)
        drawGrid(painter);
    if (markersShown && !markers.isEmpty())
        drawMarkers(painter);
    if (outline.shown)
        drawOutline(painter);
    if (altHeld)
        drawCrosshairs(painter);
    if (highlightCount > 0) {
        const int top = clampToInt(highlightFirst / windowSize - firstRow);
        // For example, first 1024, count 1024, W 512 and firstRow 0 shade rows 2..3.
        const int bottom = clampToInt((highlightFirst + highlightCount - 1) / windowSize - firstRow);
        painter.fillRect(QRect(0, top, plotImage.width(), bottom - top + 1), QColor(255, 255, 0, 90));
    }
}

bool DSono::measuredSpan(qint64 &_first, qint64 &_last) const
{
    // Both cursors on the same sample counts as no span.
    if (measureAnchor < 0 || measurePointer < 0 || measureAnchor == measurePointer)
        return false;
    _first = std::min(measureAnchor, measurePointer);
    _last = std::max(measureAnchor, measurePointer);
    return true;
}

void DSono::setHighlight(qint64 _first, qint64 _count)
{
    highlightFirst = _first;
    // A negative count is taken as 0, which hides the highlight.
    highlightCount = std::max<qint64>(0, _count);
    update();
}

void DSono::drawGrid(QPainter &painter) const
{
    QPen pen(Qt::darkGray, 1, Qt::DotLine);
    painter.setPen(pen);
    const int Wp = plotImage.width();
    const int Hp = plotImage.height();
    const int W = windowSize;
    // With zoom off the band covers W pixels, otherwise the whole picture width; the horizontal
    // tenths stop at that edge.
    const int right = zoomMode == 0 ? W : Wp;
    if (zoomMode == 0) {
        // Zoom off also draws a line at W, marking where the band ends.
        for (int x : {W / 2, W / 4, int(0.75 * W), W})
            painter.drawLine(x, 0, x, Hp);
    } else {
        for (int x : {Wp / 2, Wp / 4, int(0.75 * Wp)})
            painter.drawLine(x, 0, x, Hp);
    }
    for (int tenth = 1; tenth <= 9; ++tenth) {
        const int y = int(Hp * (tenth / 10.0));
        painter.drawLine(0, y, right, y);
    }
}

void DSono::drawMarkers(QPainter &painter) const
{
    // markerLines is mutable so that this const paint helper can reuse its storage.
    markerLines.resize(markers.size());
    for (int k = 0; k < markers.size(); ++k)
        markerLines[k] = {clampToInt(qint64(markers.at(k).position) / windowSize - firstRow), markers.at(k).color, false};
    // Many markers share a row: each row and colour is drawn once.
    dropOverdrawnMarkerLines(markerLines);
    const int Wp = plotImage.width();
    for (const MarkerLine &line : qAsConst(markerLines))
        markerStamps.draw(painter, Qt::Horizontal, 0, line.coordinate, Wp, line.color, Qt::DotLine);
}

void DSono::setOutline(const BurstOutline &_outline)
{
    outline = _outline;
    update();
}

void DSono::drawOutline(QPainter &painter) const
{
    if (windowSize <= 0 || sampleRate <= 0)
        return;
    const SonoAxes a = axes();
    // When either edge is not finite the band counts as unknown, and the box spans the full width.
    const bool bandKnown = std::isfinite(outline.lowHz) && std::isfinite(outline.highHz);
    const double right = zoomMode == 0 ? windowSize : plotImage.width();
    // The left edge is clamped to −1 .. right + 1.
    const double left = bandKnown ? std::clamp(sonoColumnOf(a, outline.lowHz), -1.0, right + 1.0) : 0.0;
    const double width = bandKnown ? std::clamp(sonoColumnOf(a, outline.highHz), -1.0, right + 1.0) - left : right;
    // Edges beyond the picture stay just outside it, so that only the visible ones are drawn.
    const qint64 rows = plotImage.height();
    const qint64 top = std::clamp<qint64>(outline.first / windowSize - firstRow, -1, rows + 1);
    const qint64 bottom = std::clamp<qint64>((outline.first + outline.count) / windowSize - firstRow, -1, rows + 1);
    const QColor colour(kindColour(outline.kind, qRgb(0, 255, 255)));
    painter.setPen(QPen(colour, 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // The box is always at least 1 px wide and tall.
    const QRectF box(left, double(top), std::max(1.0, width), double(std::max<qint64>(1, bottom - top)));
    painter.drawRect(box);
    if (!outline.label.isEmpty())
        drawOutlineLabel(painter, box, colour);
}

// The label on a dark ground at the outline's top left corner, kept inside the picture.
void DSono::drawOutlineLabel(QPainter &painter, const QRectF &_box, const QColor &_colour) const
{
    const QFontMetrics metrics = fontMetrics();
    // The label is elided to half the picture width, but never to less than 40 px.
    const QString text = metrics.elidedText(visibleText(outline.label), Qt::ElideRight, std::max(40, plotImage.width() / 2));
    const int textWidth = metrics.horizontalAdvance(text) + 6;
    const int textHeight = metrics.height() + 2;
    // The clamps keep the label's ground inside the picture; on a picture narrower than the ground
    // it starts at 0.
    const int x = std::clamp(int(_box.left()) + 2, 0, std::max(0, plotImage.width() - textWidth));
    const int y = std::clamp(int(_box.top()) + 2, 0, std::max(0, plotImage.height() - textHeight));
    const QRect ground(x, y, textWidth, textHeight);
    painter.fillRect(ground, QColor(0, 0, 0, 170));
    painter.setPen(_colour);
    painter.drawText(ground, Qt::AlignCenter, text);
}

void DSono::drawCrosshairs(QPainter &painter) const
{
    QPen pen(Qt::yellow, 1, Qt::DotLine);
    painter.setPen(pen);
    const int Wp = plotImage.width();
    const int Hp = plotImage.height();
    painter.drawLine(0, anchorPoint.y(), Wp, anchorPoint.y());
    painter.drawLine(anchorPoint.x(), 0, anchorPoint.x(), Hp);
    // The second crosshair is drawn only once the pointer has left the anchor.
    if (pointerPoint != anchorPoint) {
        painter.drawLine(0, pointerPoint.y(), Wp, pointerPoint.y());
        painter.drawLine(pointerPoint.x(), 0, pointerPoint.x(), Hp);
    }
}
