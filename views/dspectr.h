#pragma once

#include "blockproducts.h"
#include "complexsample.h"
#include "dplot.h"
#include "spectrumcompute.h"

#include <QLine>
#include <QMenu>
#include <optional>

class QAction;

// What the spectrum makes of every block: the summary of its frame data for a window size and mode.
struct SpectrumOrder
{
    int windowSize = 512;
    SpectrumMode mode = SpectrumMode::Current;

    bool operator==(const SpectrumOrder &o) const { return windowSize == o.windowSize && mode == o.mode; }
};

// The spectrum of the sonogram's chosen frame, or the mean or peak over all frames, with a bar
// that shows where the block lies in the file.
class DSpectr : public DPlot
{
    Q_OBJECT

public:
    explicit DSpectr(QWidget *parent = nullptr);

    void setBlock(const SampleBlock *_block, const QVector<float> *_frameData, int _sampleRate);
    // Declares the summary of every block's frame data, made with the block and taken when it was
    // made for the window size and mode shown.
    void declareProducts(BlockProducts &_products);
    int currentWindowSize() const { return windowSize; }
    SpectrumMode currentMode() const { return mode; }

    // Frequency across (as the read-out), level down: dB with Log, the linear value otherwise.
    PlotAxis axis(Qt::Orientation orientation) const override;

    // The value the curve shows at column x of the plot: dB with Log, the linear value otherwise;
    // none where no curve is drawn.
    std::optional<float> curveValueAt(double x) const;
    bool curveInDecibels() const { return logMode; }

    // The rendered pictures, as the paint handler shows them.
    const QImage &plotPicture() const { return plotImage; }
    const QImage &barPicture() const { return barImage; }

    QMenu *modeMenu = nullptr;

signals:
    void sigAltPosChanged(double _y, int _x);
    void sigAltDPosChanged(double _dy, int _dx);

public slots:
    void setLogMode(bool _value);
    void slotWSNumber(qlonglong _wsNum);
    void slotFFT_ws_set(int _new_ws);
    void slotFFT_win_set(int _new_win);
    void slotFFT_log_set(int _new_log);
    void slotPow_set(int _new_pow);
    void slotSpectrChanged();
    void zoomChange(int zoomMode);
    void scrollXSetZoomParams(qulonglong _allSmplCount, qulonglong _visibleSmplCount, qulonglong _numFirstSmpl);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void modeChange();

private:
    void gridChanged() override;
    QAction *addModeAction(const QString &text, SpectrumMode value);
    void drawBackground();
    void drawSpectrum();
    void renderSpectrum();
    void drawBlockBar();
    void redraw();
    bool hasBlock() const { return block != nullptr && !block->isEmpty() && frameData != nullptr; }
    double levelAt(int y) const;
    double frequencyAt(int x) const;

    const SampleBlock *block = nullptr;
    int sampleRate = 0;
    const QVector<float> *frameData = nullptr;
    QPoint anchorPoint;
    QPoint pointerPoint;
    QRect plotRect;
    QRect stripRect;
    QImage stripImage;
    int windowSize = 512;
    bool logMode = false;
    qint64 cursorSample = 0;
    int powFactor = 1;
    int stripWidth = 20;
    SpectrumMode mode = SpectrumMode::Current;
    int zoomMode = 0;
    QAction *actionCurrent = nullptr;
    QAction *actionMean = nullptr;
    QAction *actionPeak = nullptr;
    bool altHeld = false;
    bool leftPressed = false;
    SpectrumRange range;  // levelFloor and levelScale of the last drawing with data
    double binScale = 1.0;
    QColor barColor{0x1E, 0x1E, 0x1A};
    QColor barMarkColor{0x3a, 0x4a, 0x00};
    QImage barImage;
    QRect barRect;
    quint64 allSmplCount = 100;
    quint64 visibleSmplCount = 100;
    quint64 numFirstSmpl = 0;
    int barHeight = 6;

    // What the drawing takes from the whole frame data, made again only when the frame data, the
    // window size or the mode may have changed (summaryStale), not for a resize, zoom or grid.
    SpectrumSummary summary;
    bool summaryStale = true;
    DeclaredProduct<SpectrumOrder, SpectrumSummary> summaryProduct;

    // The values of the curve last drawn (the summary's or the buffer's), null when none is.
    const QVector<float> *curve = nullptr;
    // Working storage of drawSpectrum, kept so that redraws do not allocate.
    QVector<float> spectrumValuesBuffer;
    QVector<QLine> linesBuffer;
    QVector<int> columnTopsBuffer;
};
