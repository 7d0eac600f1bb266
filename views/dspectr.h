#pragma once

#include "complexsample.h"

#include <QColor>
#include <QMenu>
#include <QWidget>

// The spectrum of the sonogram's chosen frame, or the mean or peak over all frames.
class DSpectr : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor ChartColor READ chartColor WRITE setChartColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor BackgroundColor READ backgroundColor WRITE setBackgroundColor DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit DSpectr(QWidget *parent = nullptr);

    void setBlock(const SampleBlock *_block, const QVector<float> *_frameData, int _sampleRate);
    void setShowGrid(bool _showGrid);

    QColor chartColor() const { return chartColor_; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setChartColor(const QColor &_color);
    void setBackgroundColor(const QColor &_color);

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

private:
    const SampleBlock *block = nullptr;
    const QVector<float> *frameData = nullptr;
    int sampleRate = 0;
    QColor chartColor_{0x96, 0xbe, 0x00};
    QColor backgroundColor_{Qt::black};
};
