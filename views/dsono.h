#pragma once

#include "complexsample.h"
#include "markerrecord.h"

#include <QColor>
#include <QMenu>
#include <QWidget>

// The sonogram of the current block: one pixel row per DFT frame, frequency across.
class DSono : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor ChartColor READ chartColor WRITE setChartColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor BackgroundColor READ backgroundColor WRITE setBackgroundColor DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit DSono(QWidget *parent = nullptr);

    void setBlock(const SampleBlock *_block, QVector<float> *_frameData, int _sampleRate);
    void setMarkers(MarkerList _markers);
    void setShowGrid(bool _showGrid);

    QColor chartColor() const { return chartColor_; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setChartColor(const QColor &_color);
    void setBackgroundColor(const QColor &_color);

    QMenu *menu() const { return contextMenu; }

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

private:
    const SampleBlock *block = nullptr;
    QVector<float> *frameData = nullptr;
    int sampleRate = 0;
    QColor chartColor_{0x96, 0xbe, 0x00};
    QColor backgroundColor_{Qt::black};
    QMenu *contextMenu = nullptr;
};
