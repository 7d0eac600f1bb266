#pragma once

#include "blockproducts.h"
#include "burstoutline.h"
#include "colourmap.h"
#include "complexsample.h"
#include "dplot.h"
#include "frameengine.h"
#include "markerlines.h"
#include "markerlinestamps.h"
#include "markerrecord.h"
#include "sonoimage.h"
#include "sonolevels.h"
#include "sonopointer.h"
#include "windowkind.h"

#include <QMenu>

#include <functional>

class QActionGroup;

// What the sonogram makes of every block: its frame data's palette positions under a level
// choice, and the range kept where the choice measures none.
struct SonoLevelOrder
{
    LevelChoice choice;
    LevelRange range;

    bool operator==(const SonoLevelOrder &o) const
    {
        return choice == o.choice &&
               (choice.measure || (range.levelMin == o.range.levelMin && range.levelMax == o.range.levelMax));
    }
};
struct SonoLevels
{
    bool made = false;  // false for frame data without a value
    LevelRange range;   // the range the levels were made with
    QVector<quint8> levels;
};

// The sonogram of the current block: one pixel row per DFT frame, frequency across. It owns the
// spectral settings, computes the window's frame data from the block, and reports frame choices,
// re-tuning and measurements through its signals.
class DSono : public DPlot
{
    Q_OBJECT

public:
    explicit DSono(QWidget *parent = nullptr);

    void setBlock(const SampleBlock *_block, QVector<float> *_frameData, int _sampleRate);
    // Declares the levels of every block, made with the block and taken when they were made of
    // its frame data under the level choice in force.
    void declareProducts(BlockProducts &_products);
    // How the next frame data becomes palette positions, as things stand, and the range used
    // where the choice measures none.
    LevelChoice levelChoice() const;
    const LevelRange &currentLevelRange() const { return levelRange; }
    void setMarkers(MarkerList _markers);
    // A burst drawn as a rectangle over its time span and band (the whole width where its band is
    // unknown); none when not shown.
    void setOutline(const BurstOutline &_outline);
    const BurstOutline &shownOutline() const { return outline; }

    // By default the sonogram computes the frame data into the vector setBlock gave it. A front end
    // that owns the frame data (the Session) computes it there instead, under the settings the
    // sonogram asks for, so that a block is transformed once however many ask.
    using FrameComputer = std::function<void(const FrameSettings &_settings)>;
    void setFrameComputer(FrameComputer _computer) { frameComputer = std::move(_computer); }
    FrameSettings frameSettings() const { return FrameSettings{windowSize, windowKind, powFactor, logMode}; }

    QMenu *menu() const { return contextMenu; }

    // Frequency across (relative to the centre, divided by the Pow factor, as the read-outs),
    // time down (seconds from the block's first sample).
    PlotAxis axis(Qt::Orientation orientation) const override;

    // Auto contrast: the noise floor (median) of the frame data takes the background and its
    // peak the full colour, in place of the measured minimum and maximum. Off by default.
    bool autoContrast() const { return autoContrastOn; }
    void setAutoContrast(bool on);
    QAction *autoContrastAction() const { return actionAutoContrast; }

    // Derives the levels again from the frame data with the current brightness level, without a
    // new transform, and redraws.
    void relevel();

    // The rendered pictures, as the paint handler shows them.
    const QImage &plotPicture() const { return plotImage; }
    const QImage &stripPicture() const { return stripImage; }
    const QVector<QRgb> &colorPalette() const { return palette; }

    // The colours the levels take; Classic (the ramp to the chart colour) by default.
    ColourMap colourMap() const { return colourMapShown; }
    void setColourMap(ColourMap map);
    const MarkerList &shownMarkers() const { return markers; }

    // The block samples of the two measuring cursors of the last Alt+drag in this block, the
    // earlier first; false before one, or while both sit on one row.
    bool measuredSpan(qint64 &_first, qint64 &_last) const;
    // Shades the rows of block samples _first .. _first + _count - 1 (none when _count is 0).
    void setHighlight(qint64 _first, qint64 _count);
    qint64 highlightedFirst() const { return highlightFirst; }
    qint64 highlightedCount() const { return highlightCount; }

signals:
    void sigPosY_changed(qint64 _curSmplNum);
    void sigPosXChanged(int _curFreq);
    void sigFFT_ws_changed(int _new_ws);
    void sigFFT_win_changed(int _new_win);
    void sigFFT_log_changed(int _new_log);
    void sigFFT_pow_changed(int _new_pow);
    void sigAltPosChanged(int _y, int _x);
    void sigAltDPosChanged(int _dy, int _dx);
    void sigSpectrChanged();
    void sigAutoContrastChanged(bool _on);

public slots:
    void slotSonoSetBrightLevel(int value);
    void fftSizeChange();
    void fftWinChange();
    void powChange();
    void slotFFTLogEnabled(bool value);
    void slotGammaCorrectionEnabled(bool value);
    void slotMoveUp();
    void slotMoveDown();
    void zoomChange(int zoomMode);
    void slotLockBrightness(bool locked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildContextMenu();
    QMenu *addChoiceMenu(const QString &title, const QList<QPair<QString, int>> &choices, int current,
                         void (DSono::*slot)());
    void colorsChanged() override;
    void rebuildPalette();
    void computeFrameData();
    void deriveLevels(float lo, float hi, bool measure);
    void deriveBrightLevels();
    void drawBackground();
    void drawSonogram();
    void drawStrip();
    bool hasBlock() const { return block != nullptr && !block->isEmpty(); }
    SonoAxes axes() const;
    int actionData() const;
    void scrollStripTo(const QPoint &position, qint64 row);
    void drawGrid(QPainter &painter) const;
    void drawMarkers(QPainter &painter) const;
    void drawCrosshairs(QPainter &painter) const;
    void drawOutline(QPainter &painter) const;
    void drawOutlineLabel(QPainter &painter, const QRectF &_box, const QColor &_colour) const;

    const SampleBlock *block = nullptr;
    QVector<float> *frameData = nullptr;
    int sampleRate = 0;
    FrameComputer frameComputer;
    DeclaredProduct<SonoLevelOrder, SonoLevels> levelProduct;

    // Spectral settings.
    int windowSize = 512;
    WindowKind windowKind = WindowKind::None;
    int powFactor = 1;
    bool logMode = false;

    // Picture.
    QVector<QRgb> palette;
    bool gammaEnabled = false;
    ColourMap colourMapShown = ColourMap::Classic;
    QVector<quint8> levels;  // palette positions of the frame data, one byte per value
    LevelRange levelRange;
    bool levelRangeKnown = false;  // a lock set before any block still lets the first one be measured
    int brightLevel = 0;
    bool lockBrightness = false;
    bool autoContrastOn = false;
    QAction *actionAutoContrast = nullptr;
    QImage stripImage;
    int zoomMode = 0;
    qint64 firstRow = 0;
    int rowCount = 0;

    // Pointer and view state.
    qint64 cursorSample = 0;
    QPoint anchorPoint;
    QPoint pointerPoint;
    QRect plotRect;
    QRect stripRect;
    int stripWidth = 20;
    bool leftPressed = false;
    bool altHeld = false;
    bool stripDragging = false;
    QPoint dragPoint;
    MarkerList markers;
    mutable QVector<MarkerLine> markerLines;  // the lines of the markers, reused by every paint
    mutable MarkerLineStamps markerStamps;     // the images those lines are copied from
    bool markersShown = false;
    BurstOutline outline;
    QMenu *contextMenu = nullptr;
    qint64 measureAnchor = -1;   // block samples of the measuring cursors; -1: none in this block
    qint64 measurePointer = -1;
    qint64 highlightFirst = 0;
    qint64 highlightCount = 0;
};
