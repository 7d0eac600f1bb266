#pragma once

#include "complexsample.h"
#include "markerrecord.h"

#include <QColor>
#include <QMenu>
#include <QWidget>

// Time-domain density trace of the block: amplitude, frequency, phase or a correlation.
class DDetector : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor ChartColor READ chartColor WRITE setChartColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor BackgroundColor READ backgroundColor WRITE setBackgroundColor DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit DDetector(QWidget *parent = nullptr);

    void setBlock(const SampleBlock *_block, int _sampleRate);
    void setMarkers(MarkerList _markers);
    void showCorrelation(const QVector<float> *_values);
    void setShowGrid(bool _showGrid);

    QColor chartColor() const { return chartColor_; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setChartColor(const QColor &_color);
    void setBackgroundColor(const QColor &_color);

    QMenu *modeMenu = nullptr;

signals:
    void markersToRemove(QVector<quint64> &positions);

private:
    const SampleBlock *block = nullptr;
    const QVector<float> *correlation = nullptr;
    int sampleRate = 0;
    QColor chartColor_{0x96, 0xbe, 0x00, 150};
    QColor backgroundColor_{Qt::black};
};
