#pragma once

#include "blockproducts.h"
#include "complexsample.h"
#include "dplot.h"
#include "markerlines.h"
#include "markerlinestamps.h"
#include "markerrecord.h"
#include "tracecompute.h"
#include "tracescale.h"

#include <QMenu>
#include <QRect>

class QAction;
class QActionGroup;
struct SpanDemodulation;

// What the detector makes of every block: its trace's density counts in a mode and picture size.
struct DetectorOrder
{
    DetectorMode mode = DetectorMode::Phase;
    QSize size;

    bool operator==(const DetectorOrder &o) const { return mode == o.mode && size == o.size; }
};
struct DetectorCounts
{
    QVector<int> counts;
    int valueCount = 0;
    QVector<float> values;  // the trace the counts were made of, kept for the next block's
    float peak = 0.0f;      // the largest magnitude of the values, which the picture is scaled by
};

// Time-domain density trace of the block: amplitude, frequency, phase or a correlation.
// Shows the block's markers as vertical lines; a rubber band selects them and Delete asks the
// owner to remove them.
class DDetector : public DPlot
{
    Q_OBJECT

public:
    explicit DDetector(QWidget *parent = nullptr);
    // The colours of the density picture (255 entries, see paintDensity); repaints what is shown.
    void setDensityPalette(const QVector<QRgb> &_palette);
    const QVector<QRgb> &shownDensityPalette() const { return densityPalette; }

    void setBlock(const SampleBlock *_block, int _sampleRate);
    // Declares the trace's counts of every block, made with the block and taken when they were
    // made for the mode and picture size it is drawn in.
    void declareProducts(BlockProducts &_products);
    void setMarkers(MarkerList _markers);
    void showCorrelation(const QVector<float> *_values);

    // The mode the trace is drawn in (Correlation after a search until the next block).
    DetectorMode currentMode() const { return mode; }
    // The mode the next block is drawn in: a correlation ends with its block.
    DetectorMode blockMode() const { return mode == DetectorMode::Correlation ? previousMode : mode; }

    // Time across, seconds from the block's first sample, as the trace spreads the block.
    PlotAxis axis(Qt::Orientation orientation) const override;
    const MarkerList &shownMarkers() const { return markers; }

    // Draws the mode as if chosen from the menu.
    void showMode(DetectorMode _mode);
    // A demodulated span of the block drawn over the trace (nullptr: none); the owner keeps it
    // alive while shown. The highlight shades one bit's samples (block-relative; none when empty).
    void setDemodulation(const SpanDemodulation *_span);
    void setDemodHighlight(qint64 _start, qint64 _samples);
    const SpanDemodulation *shownDemodulation() const { return demodSpan; }
    qint64 demodHighlightStart() const { return highlightStart; }
    qint64 demodHighlightSamples() const { return highlightSamples; }
    // How the picture places block samples and trace values.
    TraceScale traceScale() const;

    QMenu *modeMenu = nullptr;

signals:
    void markersToRemove(QVector<quint64> &positions);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void modeChange();

private:
    void createModeActions();
    QAction *createModeAction(const QString &text, DetectorMode value, const QKeySequence &shortcut);
    void drawBackground();
    void drawTrace();
    void computeTraceValues();
    void showContextMenu(const QPoint &globalPos);
    void selectMarkersInBand();
    void removeSelectedMarkers();
    bool markersVisible() const;
    float samplesPerPixel() const;
    int markerColumn(const MarkerRecord &marker, float spp) const;
    void paintGrid(QPainter &painter) const;
    void paintMarkers(QPainter &painter) const;
    QAction *modeAction(DetectorMode _mode) const;
    bool isSelected(int _index) const;

    const SampleBlock *block = nullptr;
    QVector<float> traceValues;
    int traceValueCount = 0;  // how many values the shown trace has, wherever they were computed
    float tracePeak = 0.0f;   // the largest magnitude of the shown trace
    const SpanDemodulation *demodSpan = nullptr;
    qint64 highlightStart = 0;
    qint64 highlightSamples = 0;
    const QVector<float> *correlation = nullptr;
    int sampleRate = 0;
    QRect plotRect;
    QRect selectionRect;
    bool mouseInside = false;
    MarkerList markers;
    QVector<int> selectedMarkers;  // ascending
    mutable QVector<MarkerLine> markerLines;  // the lines of the markers, reused by every paint
    mutable MarkerLineStamps markerStamps;     // the images those lines are copied from
    bool markersShown = false;
    bool selecting = false;
    bool selectionVisible = false;
    DetectorMode mode = DetectorMode::Phase;
    DetectorMode previousMode = DetectorMode::Phase;
    QAction *actionAmplitude = nullptr;
    QAction *actionFrequency = nullptr;
    QAction *actionPhase = nullptr;
    QAction *actionCorrelation = nullptr;
    QActionGroup *modeGroup = nullptr;
    QVector<QRgb> densityPalette;
    QVector<int> densityCounts;  // reused between pictures so a redraw allocates nothing new
    DeclaredProduct<DetectorOrder, DetectorCounts> traceProduct;
};
