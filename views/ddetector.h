#pragma once

#include "blockdensities.h"
#include "complexsample.h"
#include "dplot.h"
#include "markerlines.h"
#include "markerlinestamps.h"
#include "markerrecord.h"
#include "tracecompute.h"

#include <QMenu>
#include <QRect>

class QAction;
class QActionGroup;

// Time-domain density trace of the block: amplitude, frequency, phase or a correlation.
// Shows the block's markers as vertical lines; a rubber band selects them and Delete asks the
// owner to remove them.
class DDetector : public DPlot
{
    Q_OBJECT

public:
    explicit DDetector(QWidget *parent = nullptr);

    // Shows a new block; its trace's counts are taken from _densities when they were computed for
    // the mode and picture size it is drawn in, and computed here otherwise.
    void setBlock(const SampleBlock *_block, int _sampleRate, BlockDensities *_densities = nullptr);
    void setMarkers(MarkerList _markers);
    void showCorrelation(const QVector<float> *_values);

    // The mode the trace is drawn in (Correlation after a search until the next block).
    DetectorMode currentMode() const { return mode; }
    // The mode the next block is drawn in: a correlation ends with its block.
    DetectorMode blockMode() const { return mode == DetectorMode::Correlation ? previousMode : mode; }

    // Time across, seconds from the block's first sample, as the trace spreads the block.
    PlotAxis axis(Qt::Orientation orientation) const override;
    const MarkerList &shownMarkers() const { return markers; }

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
    void drawTrace(BlockDensities *_densities = nullptr);
    void computeTraceValues();
    void showContextMenu(const QPoint &globalPos);
    void selectMarkersInBand();
    void removeSelectedMarkers();
    bool markersVisible() const;
    float samplesPerPixel() const;
    int markerColumn(const MarkerRecord &marker, float spp) const;
    void paintGrid(QPainter &painter) const;
    void paintMarkers(QPainter &painter) const;
    bool isSelected(int _index) const;

    const SampleBlock *block = nullptr;
    QVector<float> traceValues;
    int traceValueCount = 0;  // how many values the shown trace has, wherever they were computed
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
};
