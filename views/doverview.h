#pragma once

#include "dplot.h"
#include "overviewcolumns.h"
#include "stripticks.h"

// The whole recording in a strip: for every pixel column the peak power (bright) and the mean
// power (dim) of the samples that fall in it, in dB, with the current block highlighted, the
// markers as ticks from the top in their colours, and the time under the pointer. A click or a
// drag asks for the block to move there.
class DOverview : public DPlot
{
    Q_OBJECT

public:
    explicit DOverview(QWidget *parent = nullptr);

    // The bins of the overview (partial while it is computed) for a recording of sampleCount.
    void setBins(const QVector<OverviewBin> &_bins, qint64 _sampleCount);
    // The samples the current block covers.
    void setBlockSpan(qint64 _first, qint64 _count);
    // Samples marked by a tick along the strip's bottom edge (the bursts found), each in its
    // colour of _colours (by kind); orange where _colours has none.
    void setBurstPositions(const QVector<qint64> &_positions, const QVector<QRgb> &_colours = {});
    const QVector<qint64> &burstPositions() const { return bursts; }
    static constexpr QRgb burstTickColour = 0xFFFF8C00;
    // The marks to show (absolute sample positions), drawn over the columns.
    void setTicks(const QVector<StripTick> &_ticks);
    const QVector<StripTick> &shownTicks() const { return ticks; }
    // Samples per second, for the time axis and the pointer's time; 0 leaves both out.
    void setSampleRate(double _rate);

    // Time across, from the recording's start.
    PlotAxis axis(Qt::Orientation orientation) const override;
    // The time under the pointer as shown, empty while the pointer is elsewhere.
    QString pointerTimeText() const;
    // The strip's picture as last drawn: columns and ticks.
    const QImage &plotPicture() const { return plotImage; }

    const QVector<OverviewColumn> &shownColumns() const { return columns; }
    // The highlighted span in pixel columns, empty before a block.
    QRect blockRect() const;
    // The recording's sample at the middle of pixel column x.
    qint64 sampleAt(int x) const;

signals:
    // The user pointed at this sample: the block should be centred there.
    void sigBlockChosen(qint64 _sample);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void colorsChanged() override;

private:
    void drawColumns();
    void drawBurstTicks(QPainter &painter);

    QVector<OverviewBin> bins;
    qint64 sampleCount = 0;
    QVector<OverviewColumn> columns;
    qint64 blockFirst = 0;
    qint64 blockCount = 0;
    bool dragging = false;
    QVector<qint64> bursts;
    QVector<QRgb> burstColours;
    QVector<QRgb> tickedColumns;  // reused by every paint: one tick per column however many bursts, 0 for none
    QVector<StripTick> ticks;
    double sampleRate = 0.0;
    int pointerX = -1;  // the column under the pointer, -1 while it is elsewhere
};
